#pragma once
// The pages of a PDF file and the words on them, with their boxes in points
// from the page's top left corner, as `pdftotext -bbox` finds them.
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

struct PdfWord
{
    QString text;
    QRectF box;
};

struct PdfPage
{
    QSizeF size;
    QList<PdfWord> words;
};

// A long document's PDF takes pdftotext minutes on a loaded machine.
inline QList<PdfPage> readPdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(300000);
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression itemRe(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfPage> pages;
    for (auto m = itemRe.globalMatch(xml); m.hasNext();) {
        const auto item = m.next();
        if (!item.captured(1).isEmpty())
            pages.append({QSizeF(item.captured(1).toDouble(), item.captured(2).toDouble()), {}});
        else if (!pages.isEmpty())
            pages.last().words.append({item.captured(7), QRectF(QPointF(item.captured(3).toDouble(), item.captured(4).toDouble()),
                                                                QPointF(item.captured(5).toDouble(), item.captured(6).toDouble()))});
    }
    return pages;
}
