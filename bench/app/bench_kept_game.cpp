// What keeping the game costs at each change: making its text, and writing it whole to a
// new file, flushed and renamed over the last, through the keeper's thread.

#include "app/game_keeper.h"
#include "game/kept_game.h"
#include "game/random.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace lexitile;

// A game in its middle: four players with full racks, some tiles played, long keys.
GameRecord gameInProgress() {
    static QDateTime now = QDateTime::currentDateTime();
    Game game(GameSeams{[] { return now; }, RandomBelow});
    SeedProgramRandom(5);
    game.reset();
    game.setPlayerCount(4);
    game.firstActivation();
    for (int player = 0; player < 4; ++player) {
        game.selectPlayer(player);
        game.drawTiles();
    }
    game.playWord(game.rack().text.left(3));
    GameRecord record = *game.record();
    record.keys = QStringLiteral("2F3\n0T7\n000\n1A1\n9Z9");
    return record;
}

void BM_KeptGameText(benchmark::State& state) {
    const GameRecord record = gameInProgress();
    const QDateTime kept = QDateTime::currentDateTime();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray text = KeptGameText(record, kept);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_KeptGameText)->Unit(benchmark::kMicrosecond);

// One change written and on the disk: the time from handing the state on until the keeper
// has flushed and renamed it (the window itself waits for none of it).
void BM_KeepOneChange(benchmark::State& state) {
    const QTemporaryDir folder;
    GameKeeper keeper(folder.filePath(QStringLiteral("lexitile/game.json")));
    const QByteArray text = KeptGameText(gameInProgress(), QDateTime::currentDateTime());
    for (auto _ : state) {
        keeper.keep(text);
        keeper.flush();
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_KeepOneChange)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
