#pragma once

#include "data/JournalVerifier.h"
#include "reports/ReportWindowParts.h"

#include <QDialog>

class QLineEdit;
class QProgressBar;

namespace orv::reports {

// Ferramentas > Verificar Integridade: the journal checked against the rows for the batches of a period
// (either date may be left blank), against the checkpoints of a file (the station's seals file by
// default) and, when its file is given, against the treasury's public key; the result shown as a report.
class TfrmVerificarIntegridade : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmVerificarIntegridade(Database& db, QWidget* parent = nullptr);
    // `sealsFile`: the station's SELOS.txt, offered as the checkpoint file.
    TfrmVerificarIntegridade(Database& db, const QString& sealsFile, QWidget* parent = nullptr);

private:
    void BtnVerificarClick();
    void BtnArquivoMarcosClick();
    void BtnChaveTesouroClick();
    // The files as typed, checked; false after telling the user what is wrong with one.
    bool readFiles(journal::VerifyOptions& options);

    Database& m_db;
    DateEdit* DateEdtDataIni = nullptr;
    DateEdit* DateEdtDataFim = nullptr;
    QLineEdit* EdtArquivoMarcos = nullptr;
    QPushButton* BtnArquivoMarcos = nullptr;
    QLineEdit* EdtChaveTesouro = nullptr;
    QPushButton* BtnChaveTesouro = nullptr;
    QProgressBar* PbVerificacao = nullptr;
    QPushButton* BtnVerificar = nullptr;
    QPushButton* BtnFechar = nullptr;
};

} // namespace orv::reports
