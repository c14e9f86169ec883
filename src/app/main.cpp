// Lexitile Search: the window program.

#include "combinatorics/combo_set.h"
#include "form1.h"
#include "seams.h"
#include "search/word_list.h"

#include <QApplication>

namespace {

void showGeneratorError(const char* message) {
    lexitile::seams().showMessage(QApplication::activeWindow(), QString::fromUtf8(message),
                                  lexitile::BoxIcon::None);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    TComboSet::SetErrorReporter(&showGeneratorError);

    lexitile::TForm1 form(lexitile::DefaultWordListPath());
    if (form.startupAborted())
        return 0;
    form.show();
    application.exec();
    return 0;
}
