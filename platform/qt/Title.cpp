/*
 * Makes a title out of the program's path by its text alone, so the file need not exist.
 */
#include "Title.h"

#include <QCoreApplication>
#include <QFileInfo>

QString ApplicationTitleFor(const QString &executablePath)
{
    QString title = QFileInfo(executablePath).fileName();
    title.truncate(title.indexOf(QLatin1Char('.')) < 0 ? title.size()
                                                       : title.indexOf(QLatin1Char('.')));
    if (title.isEmpty())
        return title;
    // A first character made of two UTF-16 units is kept whole, so toLower never gets half a pair.
    const qsizetype first = title.at(0).isHighSurrogate() && title.size() > 1 ? 2 : 1;
    return title.left(first) + title.mid(first).toLower();
}

QString ApplicationTitle()
{
    const QString path = QCoreApplication::applicationFilePath();
    return ApplicationTitleFor(path.isEmpty() ? QCoreApplication::arguments().value(0) : path);
}
