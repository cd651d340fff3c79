#include "ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orv {

namespace {

// Qt 6 asks for the file types of the file dialogs ("Folder", "Drive") under a context that Debian's
// Portuguese catalogue does not have yet; the same words are there under the file dialog's own context.
class FileTypeTexts : public QTranslator
{
public:
    FileTypeTexts(const QTranslator& qtbase, QObject* parent) : QTranslator(parent), m_qtbase(qtbase) {}

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        return m_qtbase.translate("QFileDialog", sourceText, nullptr, n);
    }

private:
    const QTranslator& m_qtbase;
};

} // namespace

bool installQtTranslations(QCoreApplication& app)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    auto* translator = new QTranslator(&app);
    if (!translator->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator) &&
           QCoreApplication::installTranslator(new FileTypeTexts(*translator, &app));
}

} // namespace orv
