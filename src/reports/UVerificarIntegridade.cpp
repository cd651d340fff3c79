/*
 * A dialog that checks the event journal against the entries of a range of batch days and shows
 * the result as a report. The user gives an optional period, an optional checkpoints or seals file
 * and an optional treasury public key. Verify validates the dates and turns the file fields into
 * journal::VerifyOptions through readFiles. It then attaches a progress callback that drives the
 * bar and runs verificacaoIntegridade through produceAndShow. The second constructor pre-fills the
 * checkpoints field with a file name, kept only when that file exists.
 */
#include "reports/UVerificarIntegridade.h"

#include "common/Clock.h"
#include "data/Checkpoints.h"
#include "reports/catalog/IntegrityReport.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orv::reports {

// Delegates with an empty seals file name, so the checkpoints field starts blank.
TfrmVerificarIntegridade::TfrmVerificarIntegridade(Database& db, QWidget* parent)
    : TfrmVerificarIntegridade(db, QString(), parent)
{
}

TfrmVerificarIntegridade::TfrmVerificarIntegridade(Database& db, const QString& sealsFile, QWidget* parent)
    : QDialog(parent), m_db(db)
{
    setUpDialog(this, u"frmVerificarIntegridade"_s, u"ORV - Verificar Integridade"_s);
    DateEdtDataIni = dateEdit(this, u"DateEdtDataIni"_s, u"Primeiro dia dos lotes a verificar"_s);
    DateEdtDataFim = dateEdit(this, u"DateEdtDataFim"_s, u"Último dia dos lotes a verificar"_s);
    EdtArquivoMarcos =
        createEdit(this, u"EdtArquivoMarcos"_s,
                   u"Marcos que saíram da estação: SELOS.txt, uma caixa de correio, uma mensagem "
                   u"(.eml) ou selos digitados do cupom; em branco, nenhum"_s);
    // A name that does not exist, the empty one included, leaves the field blank rather than
    // showing that path.
    EdtArquivoMarcos->setText(QFileInfo::exists(sealsFile) ? sealsFile : QString());
    BtnArquivoMarcos = createButton(this, u"BtnArquivoMarcos"_s, u"..."_s, u"Escolher o arquivo de marcos"_s);
    EdtChaveTesouro = createEdit(this, u"EdtChaveTesouro"_s,
                                 u"Chave pública do tesouro (.pub): aceita só as chaves de estação que ela "
                                 u"certificou; em branco, as chaves não são conferidas com o tesouro"_s);
    BtnChaveTesouro =
        createButton(this, u"BtnChaveTesouro"_s, u"..."_s, u"Escolher a chave pública do tesouro"_s);
    PbVerificacao = new QProgressBar(this);
    PbVerificacao->setObjectName(u"PbVerificacao"_s);
    // Range 0 to 1 at value 0 shows an empty bar before any check; the progress callback resets
    // the range on each call.
    PbVerificacao->setRange(0, 1);
    PbVerificacao->setValue(0);
    BtnVerificar = createButton(this, u"BtnVerificar"_s, u"&Verificar"_s,
                                u"Conferir o diário de eventos com os lançamentos"_s);
    BtnFechar = createButton(this, u"BtnFechar"_s, u"&Fechar"_s, u"Fechar Janela"_s);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dateRangeGroup(this, u"Período dos Lotes"_s, DateEdtDataIni, DateEdtDataFim));
    // BtnVerificarClick rejects only dates typed wrongly and passes an empty one on, leaving that
    // end of the period open.
    layout->addWidget(new QLabel(u"Uma data em branco não limita o período."_s, this));
    auto* files = new QGroupBox(u"Conferir Também"_s, this);
    auto* form = new QFormLayout(files);
    auto* checkpointsLabel = new QLabel(u"Arquivo de &marcos:"_s, files);
    // The buddy makes the label's mnemonic, Alt+M here and Alt+T below, move focus to the edit.
    checkpointsLabel->setBuddy(EdtArquivoMarcos);
    form->addRow(checkpointsLabel, fileRow(files, EdtArquivoMarcos, BtnArquivoMarcos));
    auto* trustLabel = new QLabel(u"Chave do &tesouro:"_s, files);
    trustLabel->setBuddy(EdtChaveTesouro);
    form->addRow(trustLabel, fileRow(files, EdtChaveTesouro, BtnChaveTesouro));
    layout->addWidget(files);
    layout->addWidget(PbVerificacao);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnVerificar);
    buttons->addWidget(BtnFechar);
    layout->addLayout(buttons);
    // The tab chain follows the screen order, with each file field followed by its browse button.
    setTabOrder(DateEdtDataIni, DateEdtDataFim);
    setTabOrder(DateEdtDataFim, EdtArquivoMarcos);
    setTabOrder(EdtArquivoMarcos, BtnArquivoMarcos);
    setTabOrder(BtnArquivoMarcos, EdtChaveTesouro);
    setTabOrder(EdtChaveTesouro, BtnChaveTesouro);
    setTabOrder(BtnChaveTesouro, BtnVerificar);
    setTabOrder(BtnVerificar, BtnFechar);
    connect(BtnVerificar, &QPushButton::clicked, this,
            guarded(this, &TfrmVerificarIntegridade::BtnVerificarClick));
    connect(BtnArquivoMarcos, &QPushButton::clicked, this,
            guarded(this, &TfrmVerificarIntegridade::BtnArquivoMarcosClick));
    connect(BtnChaveTesouro, &QPushButton::clicked, this,
            guarded(this, &TfrmVerificarIntegridade::BtnChaveTesouroClick));
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));
    installKeyRules(this);
    centerOnScreen(this);
}

void TfrmVerificarIntegridade::BtnArquivoMarcosClick()
{
    // The dialog starts in the folder of the current field; a cancelled dialog returns an empty
    // name, which leaves the field unchanged.
    const QString chosen = QFileDialog::getOpenFileName(
        this, u"Arquivo de Marcos"_s, QFileInfo(EdtArquivoMarcos->text()).absolutePath(),
        u"Marcos (*.txt *.eml *.mbox);;Todos os arquivos (*)"_s);
    if (!chosen.isEmpty())
        EdtArquivoMarcos->setText(chosen);
}

void TfrmVerificarIntegridade::BtnChaveTesouroClick()
{
    const QString chosen = QFileDialog::getOpenFileName(this, u"Chave Pública do Tesouro"_s, QString(),
                                                        u"Chave pública (*.pub);;Todos os arquivos (*)"_s);
    if (!chosen.isEmpty())
        EdtChaveTesouro->setText(chosen);
}

bool TfrmVerificarIntegridade::readFiles(journal::VerifyOptions& options)
{
    // Both fields are trimmed, so one holding only spaces counts as empty and adds nothing to
    // options.
    const QString checkpoints = EdtArquivoMarcos->text().trimmed();
    if (!checkpoints.isEmpty()) {
        // The seals file holds the closings' seals and the checkpoints: each is checked where there is one.
        QFile file(checkpoints);
        // True only when the path is a regular file that opens for reading and holdsSealLine finds
        // a seal line in its whole content; the && chain stops before opening a path that is not a
        // file.
        const bool seals = QFileInfo(checkpoints).isFile() && file.open(QIODevice::ReadOnly) &&
                           journal::holdsSealLine(file.readAll());
        try {
            // This read only tests whether the file parses as checkpoints; its result is
            // discarded, and on success the path goes into checkpointFiles.
            journal::readCheckpointFiles({checkpoints});
            options.checkpointFiles = {checkpoints};
        } catch (const journal::CheckpointFileError& error) {
            // A file that fails as checkpoints but holds seals is still accepted. A SELOS.txt with
            // seal lines but no valid checkpoints gets headsFile set and checkpointFiles left
            // empty. Only a file that is neither stops here, with the error message and focus on
            // the field.
            if (!seals) {
                showMessage(this, error.message(), MsgIcon::Error, atencao);
                EdtArquivoMarcos->setFocus();
                return false;
            }
        }
        // A file that passes both tests is used both ways, as checkpointFiles and as headsFile.
        if (seals)
            options.headsFile = checkpoints;
    }
    const QString trust = EdtChaveTesouro->text().trimmed();
    if (!trust.isEmpty()) {
        // The key is only tested to be a regular file here; this method does not read its content.
        if (!QFileInfo(trust).isFile()) {
            showMessage(this, u"%1 não é um arquivo."_s.arg(trust), MsgIcon::Error, atencao);
            EdtChaveTesouro->setFocus();
            return false;
        }
        options.trustFile = trust;
    }
    return true;
}

void TfrmVerificarIntegridade::BtnVerificarClick()
{
    // Both edits are tested before anything else, start first, so the first bad one gets the
    // focus.
    for (DateEdit* edit : {DateEdtDataIni, DateEdtDataFim}) {
        if (edit->isInvalid()) {
            showMessage(this, u"Data inválida."_s, MsgIcon::Error, atencao);
            edit->setFocus();
            return;
        }
    }
    journal::VerifyOptions options;
    options.from = DateEdtDataIni->date();
    options.to = DateEdtDataFim->date();
    // The order is compared only when both dates are valid; with one blank that end is open. A
    // start of 10/05 and an end of 01/05 show the message and put focus on the start.
    if (options.from.isValid() && options.to.isValid() && options.from > options.to) {
        showMessage(this, u"A data inicial é posterior à data final."_s, MsgIcon::Error, atencao);
        DateEdtDataIni->setFocus();
        return;
    }
    if (!readFiles(options))
        return;
    // Total is kept at least 1 for the range. Total 0 gives range 0 to 1 at value 1, a full bar.
    // Done is capped at total, so 12 of 10 shows 10 of 10.
    options.progress = [this](int done, int total) {
        PbVerificacao->setRange(0, std::max(total, 1));
        PbVerificacao->setValue(total == 0 ? 1 : std::min(done, total));
        // The bar is painted while the check runs on this thread; nothing the user types is taken meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // options is captured by reference and produceAndShow calls the lambda before returning. Focus
    // moves to Fechar only after a prepared report; otherwise it stays where it was.
    if (produceAndShow(this, [&] { return verificacaoIntegridade(m_db, options, Clock::now()); }) ==
        Outcome::Prepared)
        BtnFechar->setFocus();
}

} // namespace orv::reports
