#pragma once

#include <QString>

#include <memory>

#include "core/BaseObject.h"

class QTemporaryFile;

// Writes a downloaded file as it arrives. The bytes go to a private temporary file in the
// target's folder (a hidden, unique name made exclusively, readable by the owner alone), which
// only updateFile (or updateFileKeepingFormer) gives the target's name, replacing an older file
// of that name in one rename.
// Until then nothing under the target's name changes, and a writer that goes without
// updateFile takes its temporary file with it. The file gets no execute permission, whatever an
// older file of that name had.
class BinaryFileWriter : public BaseObject
{
public:
    explicit BinaryFileWriter(const QString& filePath);
    ~BinaryFileWriter();

    BinaryFileWriter(const BinaryFileWriter&) = delete;
    BinaryFileWriter& operator=(const BinaryFileWriter&) = delete;

    // Opens the temporary file.
    bool createFile();
    bool writeData(const char* data, qint64 size);
    // Writes out what is buffered and closes the file, so that it can be read back.
    bool closeFile();
    // Moves the written file into place under the target's name.
    bool updateFile();
    // The same, keeping what stood under the target's name (a folder there refuses the move)
    // aside under a hidden name until the writer goes, so that restoreFormerFile can put it back.
    bool updateFileKeepingFormer();
    // After updateFileKeepingFormer: puts back what stood under the target's name, or removes
    // the file when nothing did.
    void restoreFormerFile();

    QString temporaryPath() const;

private:
    bool moveIntoPlace(bool keepFormer);
    // Moves what stands under the target's name to a hidden name of its own, in former.
    bool setFormerAside();

    QString filePath;
    std::unique_ptr<QTemporaryFile> file;
    // What stood under the target's name, or null when nothing did.
    std::unique_ptr<QTemporaryFile> former;
};
