#pragma once

#include "chips/ChipParams.h"
#include "image/ImageBuffer.h"
#include "ui/WindowServices.h"

#include <QString>

#include <stdexcept>

// A save that failed. It is left to the application's general error
// handler, which shows `what()` (the platform's description, ending in a
// full stop) in an error box captioned with the application title.
class SaveError : public std::runtime_error {
public:
    explicit SaveError(const QString &description)
        : std::runtime_error(description.toStdString()), m_description(description) {}
    QString description() const { return m_description; }

private:
    QString m_description;
};

// The file unit: opening a file into the image (Intel HEX or raw binary by
// extension) and saving the image as raw binary.
class FileFun {
public:
    FileFun(ImageBuffer &image, const ChipParams &chip, WindowServices &windows);

    // Menu commands: open (asks for a file) and save (asks for a file;
    // throws SaveError when writing fails).
    void N1Click();
    void N15Click();

    void OpenCodeFile(const QString &path);
    void LoadHexFile(const QString &path);
    void LoadBinFile(const QString &path);
    void SaveCodeFile();
    void SaveBinFile(const QString &path);

private:
    ImageBuffer &m_image;
    const ChipParams &m_chip;
    WindowServices &m_windows;
};
