#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace orv {

class Database;
class DateEdit;

// Ferramentas > Exportar para Auditoria: the auditor's package of a period written into a folder, its
// manifest signed by the treasury's key when its file and passphrase are given, else by this station's key;
// the progress shown as the package is written.
class TfrmExportarAuditoria : public QDialog
{
    Q_OBJECT

public:
    // `sealsFile`: the station's SELOS.txt, whose checkpoints go into the package when it exists.
    TfrmExportarAuditoria(Database& db, const QString& sealsFile, QWidget* parent = nullptr);

    // The package's file name for a period: "auditoria-2026-12-01-a-2026-12-31.zip".
    static QString packageName(const QDate& from, const QDate& to);

private:
    void BtnExportarClick();
    void BtnPastaClick();
    void BtnChaveTesouroClick();

    Database& m_db;
    QString m_sealsFile;
    DateEdit* DateEdtDataIni = nullptr;
    DateEdit* DateEdtDataFim = nullptr;
    QLineEdit* EdtPasta = nullptr;
    QPushButton* BtnPasta = nullptr;
    QLineEdit* EdtChaveTesouro = nullptr;
    QPushButton* BtnChaveTesouro = nullptr;
    QLineEdit* EdtFraseSenha = nullptr;
    QLabel* LblEtapa = nullptr;
    QProgressBar* PbExportacao = nullptr;
    QPushButton* BtnExportar = nullptr;
    QPushButton* BtnFechar = nullptr;
};

} // namespace orv
