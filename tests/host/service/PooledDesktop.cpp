// A desktop of its own process for the pooler's test: the database driver names its statements
// per process, so only a second process can meet a statement the first left on a server
// connection.
//   pooled_desktop URL CATALOGUE METHOD COUNT
// Runs METHOD COUNT times, prints each failure, and exits with the number of failures.
#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "host/service/DatabaseUrl.h"
#include "host/service/SqlBusinessService.h"

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fputs("usage: pooled_desktop URL CATALOGUE METHOD COUNT\n", stderr);
        return 100;
    }
    try {
        SqlBusinessService service(ServiceCatalogue::loadFile(argv[2]),
                                   parseDatabaseUrl(QString::fromLocal8Bit(argv[1])));
        int failures = 0;
        for (int i = 0; i < std::stoi(argv[4]); ++i) {
            std::string reply, error;
            if (service.call(argv[3], "<Param/>", reply, error) < 0) {
                std::printf("%s\n", error.c_str());
                ++failures;
            }
        }
        return failures;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 100;
    }
}
