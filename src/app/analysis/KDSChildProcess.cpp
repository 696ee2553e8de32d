/*
 * Helpers shared by child-program runs. KDSFindProgramFile resolves a program name against the
 * application folder and PATH, KDSApplicationFolder supplies that folder, and
 * KDSCleanProcessOutput turns raw output bytes into text for display.
 */
#include "KDSChildProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

#include "KDSApplication.h"
#include "KDSQStringToVTString.h"

namespace {

bool IsExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

}  // namespace

QString KDSFindProgramFile(const QString& programFile, const QString& applicationFolder) {
    if (programFile.trimmed().isEmpty()) return QString();
    if (QDir::isAbsolutePath(programFile)) return IsExecutableFile(programFile) ? programFile : QString();
    // A name with a slash counts as relative and is looked up only in the application folder; PATH
    // is searched only for bare names.
    const bool bare = !programFile.contains('/');
    if (!applicationFolder.isEmpty()) {
        const QString inFolder = QDir(applicationFolder).filePath(programFile);
        if (IsExecutableFile(inFolder)) return inFolder;
    }
    if (!bare) return QString();
    const QString path = QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH"));
    // SkipEmptyParts drops the empty entries that "::" or a leading or trailing colon produce,
    // which in PATH stand for the current folder.
    for (const QString& entry : path.split(':', Qt::SkipEmptyParts)) {
        // Relative entries (".", "bin") would reach into the current folder.
        if (!QDir::isAbsolutePath(entry)) continue;
        const QString candidate = QDir(entry).filePath(programFile);
        if (IsExecutableFile(candidate)) return candidate;
    }
    return QString();
}

QString KDSApplicationFolder() {
    KDSApplication* application = KDSGetApplication();
    return application ? KDSVTPathToQString(application->GetProgramFilePath(""))
                       : QCoreApplication::applicationDirPath();
}

QString KDSCleanProcessOutput(const QByteArray& output) {
    // NUL bytes are dropped, not taken as the end of the text.
    QString text = QString::fromLatin1(output.constData(), output.size());
    text.remove(QChar(0));
    text.remove(QChar(8));
    text.replace(QChar(11), QChar('\n'));
    // Example: "done \n\v" becomes "done \n\n" once the vertical tab is replaced; cutting the
    // trailing white space then leaves "done".
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    text.truncate(end);
    return text;
}
