#include "UnicodePdf.h"

#include "ShapedPdfEngine.h"

#include <QPrinter>

namespace {

#ifdef TULIVO_SHAPED_PDF
// A printer that paints through the shaping engine; the printing code sees
// an ordinary PDF printer with the paper and resolution Qt's would have.
// The engine is the caller's and outlives the printer, which asks it to the
// last whether it still paints.
class ShapedPdfPrinter : public QPrinter
{
public:
    explicit ShapedPdfPrinter(ShapedPdfEngine &engine) : QPrinter(QPrinter::HighResolution)
    {
        setOutputFormat(QPrinter::PdfFormat);
        const QPageLayout page = pageLayout();
        const int dpi = resolution();
        setEngines(&engine, &engine);
        engine.setProperty(QPrintEngine::PPK_QPageLayout, QVariant::fromValue(page));
        engine.setProperty(QPrintEngine::PPK_Resolution, dpi);
    }
};
#endif

} // namespace

bool unicodePdfKeepsText()
{
#ifdef TULIVO_SHAPED_PDF
    return true;
#else
    return false;
#endif
}

PrintOutcome printUnicodePdf(const QTextDocument &document, const QString &path)
{
#ifdef TULIVO_SHAPED_PDF
    ShapedPdfEngine engine(path);
    PrintOutcome outcome;
    {
        ShapedPdfPrinter printer(engine);
        outcome = printTextDocument(document, &printer);
    }
    // The printing code cannot see a write that failed inside the engine.
    if (!engine.error().isEmpty()) {
        outcome.printed = false;
        outcome.error = engine.error();
    }
    return outcome;
#else
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return printTextDocument(document, &printer);
#endif
}
