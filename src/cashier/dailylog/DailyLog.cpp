/*
 * Writes the cashier's daily log and seals file as fixed-width Windows-1252 lines with CRLF ends,
 * and reads back which sequences a log already holds. fromRow fills a LogEntry from a database
 * row, and lineWithTime with entryTail turns it into one line. appendBytes is the single writer
 * for both files: it puts the header and rule first only when it creates the log file, and it
 * undoes a failed write. loggedSequences parses the same leading key pieces back. Paths may carry
 * backslashes and are made local just before a file is touched.
 */
#include "cashier/dailylog/DailyLog.h"

#include "common/Clock.h"
#include "common/Format.h"
#include "common/U_Funcoes.h"
#include "common/Win1252.h"
#include "data/Database.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace orv::cashier {

namespace {

// Together with the layout's lead and columnsAfterRevenue, names every field of a log line in the
// order entryTail writes them.
const QString headerTail = QStringLiteral(
    "VR_TOTAL  AUTENTICACAO                                       DATA_AUT  HORA_AUT NRO_GUIA ANO_GUIA "
    "SIS_GUIA NRO_FICHA NRO_EMPENHO SUB_EMPENHO BANCO_PGTO ART_CX TIPO_LANC  IDENTIF  UNID TRIB SUB_TRIB "
    "EXERC. FEBRABAN COD_ESTORNO NOSSO_NRO");

const QString columnsAfterRevenue = QStringLiteral(
    "REC OP MOV COD_BARRAS                                      MOEDA   VENCTO    VR_COD_BARRAS          "
    "VALOR    VR_CORRECAO       VR_MULTA       VR_JUROS    VR_DESCONTO      VR_EXTRA1      VR_EXTRA2      "
    "VR_EXTRA3       ");

// Width of the dashed rule written under the header.
constexpr int lineWidth = 484;

QString twoDigits(int number)
{
    return padZeros(QString::number(number), 2);
}

// A piece of the line and the blanks that follow it.
using Piece = std::pair<QString, int>;

// Each text is followed by its count of blanks: {{"AB", 2}, {"C", 0}} gives "AB  C".
QString joinPieces(std::initializer_list<Piece> pieces)
{
    QString line;
    for (const auto& [text, blanks] : pieces)
        line += text + QString(blanks, u' ');
    return line;
}

QString amount(Money value)
{
    // Every money column is a 14-wide field of the ungrouped money text.
    return fixedField(formatMoney(value, MoneyFormat::Ungrouped), u'S', 14);
}

QString number(qint64 value, int width)
{
    return fixedField(QString::number(value), u'N', width);
}

QString zeros(int value, int width)
{
    return padZeros(QString::number(value), width);
}

// Everything after the revenue code, the same on both screens.
QString entryTail(const LogEntry& e)
{
    // Widths and blank counts keep each field under its header name. loggedSequences splits on
    // whitespace and reads only the lead, so it does not depend on them.
    return joinPieces({
        {e.operation, 2},
        {e.movement, 2},
        {fixedField(e.barcode, u'C', 47), 3},
        {e.currency, 3},
        {formatDate(e.dueDate), 1},
        {amount(e.barcodeValue), 1},
        {amount(e.value), 1},
        {amount(e.correction), 1},
        {amount(e.fine), 1},
        {amount(e.interest), 1},
        {amount(e.discount), 1},
        {amount(e.extra1), 1},
        {amount(e.extra2), 1},
        {amount(e.extra3), 1},
        {amount(e.total), 2},
        {e.authentication, 2},
        {formatDate(e.authDate), 1},
        {e.authTime, 2},
        {number(e.guideNumber, 6), 4},
        {number(e.guideYear, 4), 5},
        {number(e.guideSystem, 4), 5},
        {number(e.appropriation, 5), 6},
        {number(e.commitment, 6), 6},
        {number(e.subCommitment, 6), 5},
        {number(e.payingBank, 6), 3},
        {number(e.cashArticle, 6), 3},
        {number(e.entryType, 6), 2},
        {number(e.identification, 9), 1},
        {number(e.unit, 4), 1},
        {number(e.tax, 4), 3},
        {number(e.subTax, 4), 4},
        {number(e.year, 4), 4},
        {number(e.company.trimmed().toLongLong(), 4), 6},
        {number(e.reversal, 6), 5},
        {fixedField(e.ownNumber, u'C', 7), 0},
    });
}

// Windows paths in CONTROLE name the folder with backslashes; this system runs on Linux.
QString localPath(const QString& path)
{
#ifdef Q_OS_WIN
    return path;
#else
    QString local = path;
    return local.replace(u'\\', u'/');
#endif
}

QString folderPart(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return path.left(slash + 1);
}

bool folderExists(const QString& folder)
{
    // An empty folder means the current directory and counts as existing.
    return folder.isEmpty() || QFileInfo(localPath(folder)).isDir();
}

QByteArray withLineEnd(const QString& line)
{
    // Both files go through here, so they share the encoding and the CRLF end.
    return toWin1252(line) + "\r\n";
}

// Opens the file for this one line: a new file exclusively, so that of two stations that find it missing
// at the same moment only one writes the header. Says whether the file needs its header: new, or empty (the
// program was killed between creating it and writing to it). The new file is appended to as well: a line
// the other station adds before our header must not be overwritten.
// Unbuffered: the line goes to the system in one write, whose failure is seen here.
bool openForLine(QFile& file)
{
    constexpr QIODevice::OpenMode append = QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered;
    // If another station creates the file between exists() and the open, NewOnly fails and the
    // plain append below takes over; it asks for a header only if the file is still empty.
    if (!file.exists() && file.open(append | QIODevice::NewOnly))
        return true;
    return file.open(append) && file.size() == 0;
}

} // namespace

LogEntry LogEntry::fromRow(const Row& row)
{
    LogEntry e;
    // Desk, operator, sequence and revenue are narrowed to int; the other numeric columns keep
    // what toInt returns.
    e.desk = int(row.toInt(u"cla_caixa"));
    e.operatorCode = int(row.toInt(u"cla_operador"));
    e.date = row.toDate(u"cla_data");
    e.sequence = int(row.toInt(u"cla_sequencia"));
    e.revenue = int(row.toInt(u"cla_receita"));
    e.operation = row.toString(u"cla_operacao");
    e.movement = row.toString(u"cla_movimento");
    e.barcode = row.toString(u"cla_barra");
    e.currency = row.toString(u"cla_moeda");
    e.dueDate = row.toDate(u"cla_data_vencto");
    e.barcodeValue = row.toMoney(u"cla_vr_barra");
    e.value = row.toMoney(u"cla_valor");
    e.correction = row.toMoney(u"cla_vr_corr");
    e.fine = row.toMoney(u"cla_vr_multa");
    e.interest = row.toMoney(u"cla_vr_juros");
    e.discount = row.toMoney(u"cla_vr_desc");
    e.extra1 = row.toMoney(u"cla_vr_extra1");
    e.extra2 = row.toMoney(u"cla_vr_extra2");
    e.extra3 = row.toMoney(u"cla_vr_extra3");
    e.total = row.toMoney(u"cla_vr_total");
    e.authentication = row.toString(u"cla_autenticacao");
    e.authDate = row.toDate(u"cla_data_aut");
    e.authTime = row.toString(u"cla_hora_aut");
    e.guideNumber = row.toInt(u"cla_nro_guia");
    e.guideYear = row.toInt(u"cla_ano_guia");
    e.guideSystem = row.toInt(u"cla_sis_guia");
    e.appropriation = row.toInt(u"cla_ficha");
    e.commitment = row.toInt(u"cla_empenho");
    e.subCommitment = row.toInt(u"cla_subemp");
    e.payingBank = row.toInt(u"cla_banco_pgto");
    e.cashArticle = row.toInt(u"cla_artcx");
    e.entryType = row.toInt(u"cla_tipo_lanc");
    e.identification = row.toInt(u"cla_codigo");
    e.unit = row.toInt(u"cla_unidade");
    e.tax = row.toInt(u"cla_tributo");
    e.subTax = row.toInt(u"cla_sub_trib");
    e.year = row.toInt(u"cla_ano");
    e.company = row.toString(u"cla_empresa");
    e.reversal = row.toInt(u"cla_estorno");
    e.ownNumber = row.toString(u"cla_nossonro");
    return e;
}

bool isLogFileMask(const QString& mask)
{
    // Only these four masks name a log file; any other makes buildLogFilePath return an empty
    // path, which turns logging off.
    return mask == u"AAMMDDCX" || mask == u"DDMMAACX" || mask == u"CXAAMMDD" || mask == u"CXDDMMAA";
}

QString buildLogFilePath(const QString& logFolder, const QString& logFileMask, const QDate& batchDate,
                         int desk)
{
    // An empty path means not logging: a blank folder, an unknown mask or an invalid batch date
    // gives it.
    if (logFolder.isEmpty() || !isLogFileMask(logFileMask) || !batchDate.isValid())
        return {};
    const QString day = twoDigits(batchDate.day());
    const QString month = twoDigits(batchDate.month());
    const QString year = twoDigits(batchDate.year() % 100);
    // Desks above 99 keep all their digits: desk 7 gives 07 and desk 123 gives 123, one character
    // longer.
    const QString cx = desk > 99 ? QString::number(desk) : twoDigits(desk);
    QString name;
    // The mask is read two characters at a time, and any pair other than AA, MM or DD is the desk.
    // The folder is joined as it is, so it must end with its separator.
    for (qsizetype i = 0; i < logFileMask.size(); i += 2) {
        const QStringView part = QStringView(logFileMask).mid(i, 2);
        name += part == u"AA" ? year : part == u"MM" ? month : part == u"DD" ? day : cx;
    }
    return logFolder + name + QStringLiteral(".txt");
}

QString logHeader(LogLayout layout)
{
    // The layouts differ only in their lead: the standard one has time first and the date after
    // the operator, while any other layout puts the date first.
    const QString head = layout == LogLayout::Standard ? QStringLiteral("HORA      SEQ  CX OP    DATA    ")
                                                       : QStringLiteral("DATA       HORA      SEQ  CX OP ");
    return head + columnsAfterRevenue + headerTail;
}

QString logRule()
{
    return QString(lineWidth, u'-');
}

namespace {

QString lineWithTime(const LogEntry& entry, LogLayout layout, const QString& time)
{
    const QString date = formatDate(entry.date);
    // The sequence takes five digits, and desk and operator two each, each followed by one blank.
    const QString keyPieces = joinPieces({
        {zeros(entry.sequence, 5), 1},
        {zeros(entry.desk, 2), 1},
        {zeros(entry.operatorCode, 2), 1},
    });
    const QString revenue = zeros(entry.revenue, 3) + u' ';
    const QString head = layout == LogLayout::Standard ? time + u' ' + keyPieces + date + u' ' + revenue
                                                       : date + u' ' + time + u' ' + keyPieces + revenue;
    return head + entryTail(entry);
}

} // namespace

QString logLine(const LogEntry& entry, LogLayout layout, const QTime& writtenAt)
{
    return lineWithTime(entry, layout, formatTime(writtenAt));
}

QString LogResult::message() const
{
    // Line breaks here are carriage returns; any status other than these two has no message.
    if (status == Status::FolderMissing)
        return QStringLiteral("Não foi possível gravar o arquivo de log em '") + folder +
               QStringLiteral("'. Verifique se a pasta existe\rou altere o caminho no menu "
                              "Configurações>Parâmetros do Sistema>Configurações Adicionais");
    if (status == Status::WriteFailed)
        return QStringLiteral("Não foi possível gravar o arquivo de log '") + path +
               QStringLiteral("'.\r\rOcorreu o seguinte erro:\r") + error;
    return {};
}

namespace {

// Appends `bytes` to the file, led by `header` when this call creates it (or finds it empty).
LogResult appendBytes(const QString& path, const QByteArray& header, const QByteArray& lines)
{
    LogResult result;
    result.path = path;
    result.folder = folderPart(path);
    // Nothing is opened for an empty path, and no failure is reported.
    if (path.isEmpty()) {
        result.status = LogResult::Status::NotLogging;
        return result;
    }
    QFile file(localPath(path));
    // The folder is checked only for a file that does not exist yet; for an existing file a
    // failure shows up at opening.
    if (!file.exists() && !folderExists(result.folder)) {
        result.status = LogResult::Status::FolderMissing;
        return result;
    }

    const bool created = openForLine(file);
    QByteArray bytes;
    // The seals file passes an empty header, so it never gets one.
    if (created)
        bytes = header;
    bytes += lines;
    // One write per line keeps lines whole when two stations append to one shared file.
    const qint64 sizeBefore = file.isOpen() ? file.size() : 0;
    if (!file.isOpen() || file.write(bytes) != bytes.size() || !file.flush()) {
        result.status = LogResult::Status::WriteFailed;
        result.error = file.errorString();
        // A full disk may have taken part of the line: cut it off, or the next line is glued to it.
        if (file.isOpen() && file.size() > sizeBefore)
            file.resize(sizeBefore);
        // A file this call created keeps no headless remains: the next line starts it again.
        if (created)
            file.remove();
    }
    file.close();
    return result;
}

LogResult appendLine(const QString& logFilePath, const LogEntry& entry, LogLayout layout, const QString& time)
{
    // Header and rule are built on every call but written only when openForLine finds the file new
    // or empty.
    return appendBytes(logFilePath, withLineEnd(logHeader(layout)) + withLineEnd(logRule()),
                       withLineEnd(lineWithTime(entry, layout, time)));
}

} // namespace

LogResult appendLogLine(const QString& logFilePath, const LogEntry& entry, LogLayout layout)
{
    // The line carries the program clock's time at the moment of appending.
    return appendLine(logFilePath, entry, layout, formatTime(Clock::time()));
}

LogResult appendLateLogLine(const QString& logFilePath, const LogEntry& entry, LogLayout layout)
{
    // The late mark takes the place of the time at the head of the line.
    return appendLine(logFilePath, entry, layout, lateMark);
}

QString sealFilePath(const QString& logFilePath)
{
    if (logFilePath.isEmpty())
        return {};
    return folderPart(logFilePath) + QStringLiteral("SELOS.txt");
}

QStringList sealLines(const SealEntry& seal, const QDate& writtenOn, const QTime& writtenAt)
{
    // Every line of one seal starts with the same writing date and time, desk, operator and batch
    // date. Desk and operator have three digits here, against two in the log.
    const QString who = formatDate(writtenOn) + u' ' + formatTime(writtenAt) + QStringLiteral(" CX ") +
                        zeros(seal.desk, 3) + QStringLiteral(" OP ") + zeros(seal.operatorCode, 3) +
                        QStringLiteral(" LOTE ") + formatDate(seal.batchDate);
    QStringList lines{who + QStringLiteral(" EVENTO ") + QString::number(seal.eventNumber) +
                      QStringLiteral(" SELO ") + seal.head + QStringLiteral(" TOTAL ") +
                      formatMoney(seal.perpetualTotal, MoneyFormat::Ungrouped)};
    // One to three lines: the event line always, the CHAVE line only with a fingerprint, the MARCO
    // line only for a checkpoint number above 0.
    if (!seal.fingerprint.isEmpty())
        lines << who + QStringLiteral(" CHAVE ") + seal.fingerprint;
    if (seal.checkpointNumber > 0)
        lines << who + QStringLiteral(" MARCO ") + QString::number(seal.checkpointNumber) + u' ' +
                     seal.checkpointHead;
    return lines;
}

LogResult appendSealLines(const QString& sealPath, const SealEntry& seal)
{
    QByteArray bytes;
    for (const QString& line : sealLines(seal, Clock::today(), Clock::time()))
        bytes += withLineEnd(line);
    return appendBytes(sealPath, {}, bytes);
}

QString sealFilePathOrDefault(const QString& logFilePath, const QString& programFolder)
{
    if (!logFilePath.isEmpty())
        return sealFilePath(logFilePath);
    QString folder = programFolder;
    // A separator is added only when missing; an empty program folder leaves a relative SELOS.txt.
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder + QStringLiteral("SELOS.txt");
}

LogResult appendCheckpointText(const QString& sealPath, const QString& checkpointText,
                               const QString& treasuryLine)
{
    QByteArray bytes;
    // Example: "A\nB\n" splits into A, B and an empty line. The empty one is dropped, then the
    // treasury line and a blank separator are added, giving four CRLF lines.
    QStringList lines = checkpointText.split(u'\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    lines << treasuryLine << QString();
    for (const QString& line : std::as_const(lines))
        bytes += withLineEnd(line);
    return appendBytes(sealPath, {}, bytes);
}

QSet<int> loggedSequences(const QString& logFilePath, LogLayout layout, int desk, int operatorCode,
                          const QDate& date)
{
    QSet<int> sequences;
    QFile file(localPath(logFilePath));
    // An empty path or an unreadable file gives an empty set.
    if (logFilePath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return sequences;
    // The key pieces lead every line: time (or the late mark), sequence, desk, operator, date; the client
    // variant puts the date first. The header and the rule do not parse as numbers.
    const int first = layout == LogLayout::Standard ? 1 : 2;
    const int datePiece = layout == LogLayout::Standard ? 4 : 0;
    const QString dateText = formatDate(date);
    while (!file.atEnd()) {
        // simplified collapses runs of blanks, so split gives one piece per field. Each read takes
        // at most 200 bytes, and the rest of a longer line comes back as further chunks that go
        // through the same checks.
        const QList<QByteArray> pieces = file.readLine(200).simplified().split(' ');
        if (pieces.size() < 5)
            continue;
        bool sequenceOk = false, deskOk = false, operatorOk = false;
        const int sequence = pieces[first].toInt(&sequenceOk);
        const int lineDesk = pieces[first + 1].toInt(&deskOk);
        const int lineOperator = pieces[first + 2].toInt(&operatorOk);
        // A line counts only when all three numbers parse and the desk, operator and date text
        // match. The header, the rule, and lines of other desks, operators or days are skipped.
        if (sequenceOk && deskOk && operatorOk && lineDesk == desk && lineOperator == operatorCode &&
            QString::fromLatin1(pieces[datePiece]) == dateText)
            sequences.insert(sequence);
    }
    return sequences;
}

} // namespace orv::cashier
