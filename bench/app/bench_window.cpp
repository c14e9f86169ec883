// A whole "Search for words" press in the window, on the offscreen platform: reading the
// controls, the search itself and filling the result box.

#include "app/form1.h"
#include "app/seams.h"
#include "form1_inspector.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Boxes would block a benchmark: they are counted and dismissed.
class QuietSeams final : public lexitile::Seams {
public:
    void showMessage(QWidget*, const QString&, lexitile::BoxIcon) override { ++messages; }
    bool confirm(QWidget*, const QString&, const QString&) override { return false; }
    void wait(QObject*, int, std::function<void()> then) override { then(); }
    QDateTime currentDateTime() override { return QDateTime::currentDateTime(); }
    void beep() override {}
    std::uint64_t randomSeed() override { return 1; }
    void openUrl(const QUrl&) override {}
    int messages = 0;
};

std::unique_ptr<lexitile::TForm1> theWindow;

lexitile::TForm1& window() {
    static QuietSeams quiet;
    if (!theWindow) {
        lexitile::setSeams(&quiet);
        theWindow = std::make_unique<lexitile::TForm1>(QStringLiteral(LEXITILE_DEFAULT_WORDS));
        theWindow->show();
        theWindow->activateWindow();
        QApplication::processEvents();
        theWindow->FormActivate(); // where the platform activates no window: player 1 shown
    }
    return *theWindow;
}

void searchPress(benchmark::State& state, const QString& rack, const QString& keys) {
    lexitile::TForm1& form = window();
    lexitile::TForm1Inspector::editRack(form, rack, -1);
    lexitile::ui(form).keyBox->setPlainText(keys);
    for (auto _ : state) {
        form.SearchBtnClick();
        QApplication::processEvents(); // the box lays out and paints what it was given
    }
    state.counters["lines"] = static_cast<double>(lexitile::ui(form).resultBox->blockCount());
}

void BM_SearchPress_RETAI2_StartUpKeys(benchmark::State& state) {
    searchPress(state, QStringLiteral("RETAI  "), QStringLiteral("2F3\n0T7\n000"));
}
BENCHMARK(BM_SearchPress_RETAI2_StartUpKeys)->Unit(benchmark::kMillisecond);

void BM_SearchPress_RETAINS_StartUpKeys(benchmark::State& state) {
    searchPress(state, QStringLiteral("RETAINS"), QStringLiteral("2F3\n0T7\n000"));
}
BENCHMARK(BM_SearchPress_RETAINS_StartUpKeys)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theWindow.reset(); // before the application goes
    return 0;
}
