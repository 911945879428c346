#pragma once

#include <QProcess>

#include <memory>
#include <vector>

// The runs of the built program that a test started: ends those still running and, when the
// case failed, shows what each one wrote, then forgets them. For cleanup().
void endChildPrograms(std::vector<std::unique_ptr<QProcess>>& children);
