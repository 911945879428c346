/*
 * A child still running is killed and waited for before its output is read and its process object
 * destroyed.
 */
#include "ChildPrograms.h"

#include <QDebug>
#include <QTest>

void endChildPrograms(std::vector<std::unique_ptr<QProcess>>& children)
{
    for (const auto& child : children) {
        if (child->state() != QProcess::NotRunning) {
            child->kill();
            child->waitForFinished();
        }
        if (QTest::currentTestFailed())
            qInfo().noquote() << "Output of" << child->arguments() << ":\n" << child->readAll();
    }
    children.clear();
}
