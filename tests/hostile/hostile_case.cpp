// Runs one hostile case on its own, so that its time and memory can be measured:
//   hostile_case list
//   hostile_case prepare NAME FOLDER     writes the case's input files into FOLDER
//   hostile_case run NAME FOLDER         loads or searches them; exit 0 good, 1 bad, 77 skipped

#include "hostile_cases.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

int usage() {
    std::fprintf(stderr, "usage: hostile_case list | prepare NAME FOLDER | run NAME FOLDER\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 1 && args[0] == QStringLiteral("list")) {
        for (const lexitile::hostile::Case& c : lexitile::hostile::cases())
            std::printf("%s\t%s\n", qPrintable(c.name), qPrintable(c.description));
        return 0;
    }
    if (args.size() != 3)
        return usage();
    const lexitile::hostile::Case* hostileCase = lexitile::hostile::findCase(args[1]);
    if (!hostileCase) {
        std::fprintf(stderr, "no case named %s\n", qPrintable(args[1]));
        return 2;
    }
    const QDir folder(args[2]);
    if (args[0] == QStringLiteral("prepare")) {
        hostileCase->prepare(folder);
        return 0;
    }
    if (args[0] != QStringLiteral("run"))
        return usage();
    const lexitile::hostile::Outcome outcome = hostileCase->run(folder);
    if (!outcome.skipped.isEmpty()) {
        std::printf("skipped: %s\n", qPrintable(outcome.skipped));
        return 77;
    }
    std::printf("%s\n", qPrintable(outcome.summary));
    for (const QString& problem : outcome.problems)
        std::printf("PROBLEM: %s\n", qPrintable(problem));
    return outcome.problems.isEmpty() ? 0 : 1;
}
