/*
 * Builds the export dialog, checks its fields in the order they appear, turns them into an
 * audit::ExportRequest and runs audit::exportPackage on the GUI thread. The request's progress
 * callback drives the step label and the bar. The passphrase enters the request only when a
 * treasury key path is given, and both the request's copy and the field are wiped after the
 * export, whether it failed or not. A failure comes back as a message, with focus on the field the
 * user most likely has to change. Success shows doneText: where the package went, who signed it,
 * any lost windows, and a warning when the station key was never registered.
 */
#include "tools/UExportarAuditoria.h"

#include "data/Database.h"
#include "tools/audit/AuditPackage.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QCoreApplication>
#include <QDir>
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

namespace orv {

namespace {

const QString atencao = u"Atenção"_s;

// A lost window may have an unknown end, carried as an invalid QDateTime; that end reads
// "(desconhecido)" instead of an empty text.
QString localInstant(const QDateTime& utc)
{
    return utc.isValid() ? utc.toLocalTime().toString(u"dd/MM/yyyy HH:mm:ss"_s) : u"(desconhecido)"_s;
}

// What the user is told once the package is written.
QString doneText(const audit::ExportResult& result)
{
    QString text =
        u"Pacote de auditoria gravado em:\r%1\r\rO manifesto foi assinado pela chave %2 (impressão %3)."_s
            .arg(QDir::toNativeSeparators(result.path),
                 result.signedByTreasury ? u"do tesouro"_s : u"desta estação"_s, result.signerFingerprint);
    // One paragraph for each restore whose lost span overlaps the period, in the order
    // writePackage listed them in the result.
    for (const audit::LostWindow& lost : result.lostWindows)
        text += u"\r\rUma restauração de cópia de segurança perdeu o que foi gravado de %1 a %2: o pacote o "
                u"informa."_s.arg(localInstant(lost.from), localInstant(lost.to));
    // Set only when the station key signed and no key event among the exported global events
    // registered it.
    if (result.signerUnregistered)
        text +=
            u"\r\rA chave desta estação nunca assinou um evento neste banco de dados: o verificador não a "
            u"reconhece. Assine o pacote com a chave do tesouro."_s;
    text += u"\r\rO auditor o confere com tools/verificar-pacote, como explica o LEIAME.txt do pacote."_s;
    return text;
}

} // namespace

// Qt::ISODate gives yyyy-MM-dd, so the names of packages in one folder sort by their first day.
QString TfrmExportarAuditoria::packageName(const QDate& from, const QDate& to)
{
    return u"auditoria-%1-a-%2.zip"_s.arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
}

TfrmExportarAuditoria::TfrmExportarAuditoria(Database& db, const QString& sealsFile, QWidget* parent)
    : QDialog(parent), m_db(db), m_sealsFile(sealsFile)
{
    setObjectName(u"frmExportarAuditoria"_s);
    setWindowTitle(u"ORV - Exportar para Auditoria"_s);
    // A fixed-size dialog with only a title, a system menu and a close button: no minimize or
    // maximize.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    DateEdtDataIni = createDateEdit(this, u"DateEdtDataIni"_s, u"Primeiro dia dos lotes a exportar"_s);
    DateEdtDataFim = createDateEdit(this, u"DateEdtDataFim"_s, u"Último dia dos lotes a exportar"_s);
    EdtPasta = createEdit(this, u"EdtPasta"_s, u"Pasta onde o pacote é gravado"_s);
    BtnPasta = createButton(this, u"BtnPasta"_s, u"..."_s, u"Escolher a pasta"_s);
    EdtChaveTesouro =
        createEdit(this, u"EdtChaveTesouro"_s,
                   u"Chave privada do tesouro: assina o pacote; em branco, assina a chave desta "
                   u"estação"_s);
    BtnChaveTesouro = createButton(this, u"BtnChaveTesouro"_s, u"..."_s, u"Escolher a chave do tesouro"_s);
    EdtFraseSenha = createEdit(this, u"EdtFraseSenha"_s, u"Frase-senha da chave do tesouro"_s);
    EdtFraseSenha->setEchoMode(QLineEdit::Password);
    LblEtapa = createLabel(this, u"LblEtapa"_s);
    PbExportacao = new QProgressBar(this);
    PbExportacao->setObjectName(u"PbExportacao"_s);
    // A range of 0..1 at value 0 shows an empty bar until the first progress call sets the real
    // range.
    PbExportacao->setRange(0, 1);
    PbExportacao->setValue(0);
    BtnExportar = createButton(this, u"BtnExportar"_s, u"&Exportar"_s, u"Gravar o pacote de auditoria"_s);
    BtnFechar = createButton(this, u"BtnFechar"_s, u"&Fechar"_s, u"Fechar Janela"_s);

    auto* period = new QGroupBox(u"Período dos Lotes (no máximo 366 dias)"_s, this);
    auto* dates = new QHBoxLayout(period);
    dates->addWidget(createCaption(period, u"&Inicial"_s, DateEdtDataIni));
    dates->addWidget(DateEdtDataIni);
    dates->addWidget(createCaption(period, u"Fi&nal"_s, DateEdtDataFim));
    dates->addWidget(DateEdtDataFim);
    dates->addStretch();
    auto* files = new QGroupBox(u"Pacote"_s, this);
    auto* form = new QFormLayout(files);
    form->addRow(createCaption(files, u"&Pasta:"_s, EdtPasta), fileRow(files, EdtPasta, BtnPasta));
    form->addRow(createCaption(files, u"Chave do &tesouro:"_s, EdtChaveTesouro),
                 fileRow(files, EdtChaveTesouro, BtnChaveTesouro));
    form->addRow(createCaption(files, u"Frase-&senha:"_s, EdtFraseSenha), EdtFraseSenha);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(period);
    layout->addWidget(files);
    layout->addWidget(LblEtapa);
    layout->addWidget(PbExportacao);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnExportar);
    buttons->addWidget(BtnFechar);
    layout->addLayout(buttons);
    setTabOrder(DateEdtDataIni, DateEdtDataFim);
    setTabOrder(DateEdtDataFim, EdtPasta);
    setTabOrder(EdtPasta, BtnPasta);
    setTabOrder(BtnPasta, EdtChaveTesouro);
    setTabOrder(EdtChaveTesouro, BtnChaveTesouro);
    setTabOrder(BtnChaveTesouro, EdtFraseSenha);
    setTabOrder(EdtFraseSenha, BtnExportar);
    setTabOrder(BtnExportar, BtnFechar);
    connect(BtnExportar, &QPushButton::clicked, this,
            guarded(this, &TfrmExportarAuditoria::BtnExportarClick));
    connect(BtnPasta, &QPushButton::clicked, this, guarded(this, &TfrmExportarAuditoria::BtnPastaClick));
    connect(BtnChaveTesouro, &QPushButton::clicked, this,
            guarded(this, &TfrmExportarAuditoria::BtnChaveTesouroClick));
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));
    installKeyRules(this);
    // The width is fixed at 560 while the height follows the layout's hint.
    resize(560, sizeHint().height());
    centerOnScreen(this);
}

void TfrmExportarAuditoria::BtnPastaClick()
{
    const QString chosen = QFileDialog::getExistingDirectory(this, u"Pasta do Pacote"_s, EdtPasta->text());
    if (!chosen.isEmpty())
        EdtPasta->setText(QDir::toNativeSeparators(chosen));
}

void TfrmExportarAuditoria::BtnChaveTesouroClick()
{
    const QString chosen = QFileDialog::getOpenFileName(
        this, u"Chave do Tesouro"_s, QString(), u"Chave do tesouro (*.chave *.key);;Todos os arquivos (*)"_s);
    if (!chosen.isEmpty())
        EdtChaveTesouro->setText(QDir::toNativeSeparators(chosen));
}

void TfrmExportarAuditoria::BtnExportarClick()
{
    // Shows the error and moves focus to the field at fault. Because it returns void, each check
    // below can end the handler with a single return statement.
    const auto refuse = [this](const QString& text, QWidget* focus) {
        showMessage(this, text, MsgIcon::Error, atencao);
        focus->setFocus();
    };
    // A date edit that reports isInvalid stops the click before its date() is read, so
    // periodProblem only sees dates the edits accepted.
    for (DateEdit* edit : {DateEdtDataIni, DateEdtDataFim}) {
        if (edit->isInvalid())
            return refuse(u"Data inválida."_s, edit);
    }
    audit::ExportRequest request;
    request.from = DateEdtDataIni->date();
    request.to = DateEdtDataFim->date();
    // periodProblem rejects a missing date, a reversed period and one that is too long. Focus goes
    // to the start date only when that is the missing one; every other problem, including a
    // missing end date, points at the end date.
    if (const QString problem = audit::periodProblem(request.from, request.to); !problem.isEmpty())
        return refuse(problem,
                      request.from.isValid() ? static_cast<QWidget*>(DateEdtDataFim) : DateEdtDataIni);
    const QString folder = EdtPasta->text().trimmed();
    if (folder.isEmpty())
        return refuse(u"Informe a pasta onde gravar o pacote."_s, EdtPasta);
    // Only the folder is checked here; exportPackage itself refuses a package file that already
    // exists in it.
    if (!QFileInfo(folder).isDir())
        return refuse(u"A pasta %1 não existe."_s.arg(folder), EdtPasta);
    // An empty key path means the station key signs, and the passphrase field is then not read at
    // all.
    request.treasuryKeyPath = EdtChaveTesouro->text().trimmed();
    if (!request.treasuryKeyPath.isEmpty()) {
        if (!QFileInfo(request.treasuryKeyPath).isFile())
            return refuse(u"%1 não é um arquivo."_s.arg(request.treasuryKeyPath), EdtChaveTesouro);
        if (EdtFraseSenha->text().isEmpty())
            return refuse(u"Informe a frase-senha da chave do tesouro."_s, EdtFraseSenha);
        // Stored as UTF-8 bytes so that the same buffer can be zeroed once the export is done.
        request.treasuryPassphrase = EdtFraseSenha->text().toUtf8();
    }
    // fromNativeSeparators undoes the backslashes BtnPastaClick may have put in, so QDir joins the
    // package name with '/' on every platform.
    request.outputPath =
        QDir(QDir::fromNativeSeparators(folder)).filePath(packageName(request.from, request.to));
    // A seals file that does not exist is simply left out of the request instead of failing the
    // export.
    if (QFileInfo::exists(m_sealsFile))
        request.sealsFile = m_sealsFile;
    // max(total, 1) keeps the bar's range non-empty when total is 0, and min(done, total) clamps
    // an overshoot: progress(25, 20, ...) shows 20 of 20.
    request.progress = [this](int done, int total, const QString& step) {
        PbExportacao->setRange(0, std::max(total, 1));
        PbExportacao->setValue(std::min(done, total));
        LblEtapa->setText(step);
        // The bar is painted while the export runs on this thread; nothing the user types is taken meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };

    audit::ExportResult result;
    QString failure;
    {
        // The busy cursor lives only inside this block, so it is gone before any message box
        // opens.
        const BusyCursor busy;
        // Only ExportError and DatabaseError become a message here; any other exception leaves the
        // handler untouched.
        try {
            result = audit::exportPackage(m_db, request);
        } catch (const audit::ExportError& e) {
            failure = e.message();
        } catch (const DatabaseError& e) {
            failure = u"Não foi possível ler o banco de dados. "_s + e.serverText().simplified();
        }
    }
    // Runs on both the failure and the success path, so the passphrase bytes do not outlive the
    // click. The field is cleared too, so a retry asks for the passphrase again.
    request.treasuryPassphrase.fill('\0');
    EdtFraseSenha->clear();
    if (!failure.isEmpty()) {
        PbExportacao->setValue(0);
        LblEtapa->clear();
        // A failure text that names the passphrase while a treasury key was given sends focus back
        // to the passphrase field; any other failure leaves focus on Exportar.
        const bool passphrase = !request.treasuryKeyPath.isEmpty() && failure.contains(u"frase-senha"_s);
        return refuse(u"Não foi possível exportar o pacote.\r\r"_s + failure,
                      passphrase ? static_cast<QWidget*>(EdtFraseSenha) : BtnExportar);
    }
    showMessage(this, doneText(result), MsgIcon::Information);
    BtnFechar->setFocus();
}

} // namespace orv
