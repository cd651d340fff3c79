/*
 * Checks that installing the Qt translations makes Qt's own widget texts and the default locale
 * Brazilian Portuguese. The first test reads a button box caption and the labels of a non-native
 * folder dialog, then asks the translator directly. The second checks the locale name, a month
 * name and a folder type reported by QFileSystemModel.
 */
#include "ui/QtTranslations.h"

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>

// Qt's own dialogs speak the program's language: no "Look in" or "Choose" beside Portuguese captions.
class TestQtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void qtDialogsSpeakPortuguese()
    {
        QVERIFY(orv::installQtTranslations(*qApp));

        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));

        QFileDialog folders(nullptr, QStringLiteral("ORV - Seleciona Pasta"));
        // The non-native dialog is built from Qt widgets, so findChildren can read its labels.
        folders.setOption(QFileDialog::DontUseNativeDialog);
        folders.setFileMode(QFileDialog::Directory);
        QStringList labels;
        for (const QLabel* label : folders.findChildren<QLabel*>())
            labels << label->text();
        QVERIFY2(!labels.contains(QStringLiteral("Look in:")), qPrintable(labels.join(u'|')));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:").isEmpty(), false);
        // A direct lookup proves that a translator is installed, not merely that the label is
        // absent.
        QVERIFY(QCoreApplication::translate("QFileDialog", "Look in:") != QStringLiteral("Look in:"));
    }

    // Under a C locale session (as the tests run) dates and folder types are Brazilian all the same.
    void brazilianWhateverTheMachineSays()
    {
        orv::installQtTranslations(*qApp);
        QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
        QCOMPARE(QLocale().toString(QDate(2026, 12, 13), QStringLiteral("d MMMM yyyy")),
                 QStringLiteral("13 dezembro 2026"));
        QFileSystemModel folders;
        // The temp folder is used as a folder that exists wherever the test runs.
        const QModelIndex home = folders.index(QDir::tempPath());
        QCOMPARE(folders.type(home), QStringLiteral("Pasta"));
    }
};

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
