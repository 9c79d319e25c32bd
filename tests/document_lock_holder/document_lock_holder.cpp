// Another process holding a document's lock, for the tests of the lock and of the workspace:
// takes the lock of the document named on the command line, says "locked" (or "refused") on
// standard output and keeps it until its standard input closes or it is killed.
#include <cstdio>
#include <iostream>
#include <string>

#include <QCoreApplication>

#include "kt01/workspace/document_lock.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    kt::DocumentLock lock(QString::fromLocal8Bit(argv[1]));
    const bool locked = lock.lock() == kt::DocumentLock::Outcome::locked;
    std::cout << (locked ? "locked" : "refused") << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) { }
    return locked ? 0 : 1;
}
