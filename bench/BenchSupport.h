#pragma once
// Small helpers the benchmarks share.

#include <QSizeF>
#include <QTextDocument>
#include <algorithm>
#include <vector>

// While it lives, a document is filled without undo records and, with a null
// page, without being laid out piece by piece (a large document would take
// minutes); afterwards it has its page and its undo back.
class QuietFill
{
public:
    explicit QuietFill(QTextDocument *document) : document_(document), page_(document->pageSize())
    {
        document_->setUndoRedoEnabled(false);
        document_->setPageSize(QSizeF(0, 0));
    }
    ~QuietFill()
    {
        document_->setPageSize(page_);
        document_->setUndoRedoEnabled(true);
    }
    QuietFill(const QuietFill &) = delete;
    QuietFill &operator=(const QuietFill &) = delete;

private:
    QTextDocument *document_;
    QSizeF page_;
};

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
