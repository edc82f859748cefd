#pragma once
// A fresh temporary folder made the current folder for the life of the object: the program
// puts "tempa" and the result files there. The folder current before is current again after.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

namespace orvista::testsupport {

class TemporaryCurrentFolder {
public:
    TemporaryCurrentFolder() : previous_(QDir::currentPath()) {
        path_ = QFileInfo(folder_.path()).canonicalFilePath();
        valid_ = folder_.isValid() && QDir::setCurrent(path_);
    }
    ~TemporaryCurrentFolder() { QDir::setCurrent(previous_); }
    TemporaryCurrentFolder(const TemporaryCurrentFolder&) = delete;
    TemporaryCurrentFolder& operator=(const TemporaryCurrentFolder&) = delete;

    bool isValid() const { return valid_; }
    // Without symbolic links, as the chooser shows it.
    const QString& path() const { return path_; }
    QString filePath(const QString& name) const { return QDir(path_).filePath(name); }

private:
    QString previous_;
    QTemporaryDir folder_;
    QString path_;
    bool valid_ = false;
};

} // namespace orvista::testsupport
