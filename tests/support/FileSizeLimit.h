#pragma once

#include <sys/resource.h>

// Makes every write beyond a size fail for as long as it lives, as a full disk would — for any
// user, the superuser included, whom permission bits do not stop:
//
//     FileSizeLimit limit(4096);
//     QVERIFY(limit.isActive());
//     QVERIFY(!writer.updateFile(QString(100000, QLatin1Char('x'))));
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isActive() const { return active; }

private:
    rlimit saved {};
    bool active = false;
};
