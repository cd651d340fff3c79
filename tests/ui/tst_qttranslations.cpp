#include "ui/QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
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
        folders.setOption(QFileDialog::DontUseNativeDialog);
        folders.setFileMode(QFileDialog::Directory);
        QStringList labels;
        for (const QLabel* label : folders.findChildren<QLabel*>())
            labels << label->text();
        QVERIFY2(!labels.contains(QStringLiteral("Look in:")), qPrintable(labels.join(u'|')));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:").isEmpty(), false);
        QVERIFY(QCoreApplication::translate("QFileDialog", "Look in:") != QStringLiteral("Look in:"));
    }
};

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
