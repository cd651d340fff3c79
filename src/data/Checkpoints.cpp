/*
 * Reads, writes and signs the journal's checkpoints, which are seals of the global chain's head
 * kept outside the database. Text comes from files, from folders of .eml messages or from
 * mailboxes; mailTexts and messageTexts unpack mail into decoded part texts. In each text,
 * parseText finds both signed blocks (origin, number, hash, instant and signature lines) and
 * hand-typed "MARCO number hash" seals. readCheckpointFiles merges and de-duplicates what every
 * path yields. In the other direction, appendCheckpointEvent adds a global event citing batch
 * chain heads not yet cited, and signCheckpoint turns a global head into a signed block whose text
 * signedText rebuilds for checking.
 */
#include "data/Checkpoints.h"

#include "data/SchemaVersions.h"
#include "data/SessionSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

namespace orv::journal {

namespace {

// How far back the global chain is read for the heads it already cites: a MARCO every few minutes and a
// few batch events between them; a chain cited only further back is cited again, which costs one section.
constexpr int recentGlobalEvents = 100;

QString instantLine(const QDateTime& utc)
{
    // Whole seconds with a literal Z, the form parseText's instant pattern reads, so a text
    // rebuilt after parsing matches the text that was signed.
    return utc.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss"_s) + u'Z';
}

// A canonical text value without its quotes and escapes (hashes and chain names need no more).
QString bare(const QString& value)
{
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2).replace(u"\\\""_s, u"\""_s).replace(u"\\\\"_s, u"\\"_s);
    return value;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray decodeQuotedPrintable(const QByteArray& in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c != '=') {
            out += c;
            continue;
        }
        // A '=' before a line end is a soft break and is dropped along with its newline. "=3D"
        // gives '=' (3 * 16 + 13 = 61), and any other '=' stays as it is.
        if (i + 1 < in.size() && in[i + 1] == '\n') {
            i += 1;
        } else if (i + 2 < in.size() && in[i + 1] == '\r' && in[i + 2] == '\n') {
            i += 2;
        } else if (i + 2 < in.size() && hexValue(in[i + 1]) >= 0 && hexValue(in[i + 2]) >= 0) {
            out += char(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// A message's headers (unfolded) and body, split at the first blank line.
std::pair<QByteArray, QByteArray> splitMessage(const QByteArray& message)
{
    qsizetype at = message.indexOf("\r\n\r\n");
    qsizetype skip = 4;
    const qsizetype lf = message.indexOf("\n\n");
    // Whichever blank line comes first ends the headers, CRLF or bare LF. With none, the whole
    // message counts as headers and the body is empty.
    if (lf >= 0 && (at < 0 || lf < at)) {
        at = lf;
        skip = 2;
    }
    if (at < 0)
        return {message, {}};
    QByteArray headers = message.left(at);
    // Folding is undone by joining each continuation line, which starts with a blank or a tab, to
    // the line before it.
    headers.replace("\r\n", "\n").replace("\n ", " ").replace("\n\t", " ");
    return {headers, message.mid(at + skip)};
}

QByteArray headerValue(const QByteArray& headers, const QByteArray& name)
{
    // Matches the name case-insensitively and takes the first matching line only; name.size() + 1
    // skips the name and its colon.
    for (const QByteArray& line : headers.split('\n'))
        if (line.toLower().startsWith(name.toLower() + ':'))
            return line.mid(name.size() + 1).trimmed();
    return {};
}

// The texts of a message's parts, each decoded by its transfer encoding and charset.
void messageTexts(const QByteArray& message, QStringList& out, int depth = 0)
{
    const auto [headers, body] = splitMessage(message);
    const QByteArray type = headerValue(headers, "Content-Type").toLower();
    static const QRegularExpression boundaryPattern(u"boundary=\"?([^\";]+)\"?"_s,
                                                    QRegularExpression::CaseInsensitiveOption);
    // From depth 5 on, a multipart body is not split but decoded as one text.
    if (type.startsWith("multipart/") && depth < 5) {
        const QRegularExpressionMatch m =
            boundaryPattern.match(QString::fromLatin1(headerValue(headers, "Content-Type")));
        if (m.hasMatch()) {
            const QByteArray delimiter = "--" + m.captured(1).toLatin1();
            const QList<QByteArray> parts = body.split('\n');
            QByteArray part;
            bool inPart = false;
            for (const QByteArray& line : parts) {
                // Text before the first delimiter is skipped. Each part is handed on when the next
                // delimiter line is met, and a delimiter ending in "--" stops collecting.
                if (line.trimmed().startsWith(delimiter)) {
                    if (inPart)
                        messageTexts(part, out, depth + 1);
                    part.clear();
                    inPart = !line.trimmed().endsWith("--");
                    continue;
                }
                if (inPart)
                    part += line + '\n';
            }
            return;
        }
    }
    const QByteArray encoding = headerValue(headers, "Content-Transfer-Encoding").toLower();
    QByteArray decoded = body;
    if (encoding == "quoted-printable")
        decoded = decodeQuotedPrintable(body);
    else if (encoding == "base64")
        decoded = QByteArray::fromBase64(QByteArray(body).replace("\r", "").replace("\n", ""));
    const bool latin1 =
        type.contains("iso-8859-1") || type.contains("latin1") || type.contains("windows-1252");
    out << (latin1 ? QString::fromLatin1(decoded) : QString::fromUtf8(decoded));
}

// The messages of a mailbox ("From " lines begin each) or of one message file.
QStringList mailTexts(const QByteArray& data)
{
    QStringList texts;
    const bool mbox = data.startsWith("From ");
    static const QRegularExpression headerLine(u"^[A-Za-z][A-Za-z0-9-]*:[ \t]"_s);
    // Without a leading "From " line, the data counts as a message only if its very first line is
    // a header. Otherwise no texts come back, and parseCheckpoints reads the raw data instead.
    if (!mbox && !headerLine.match(QString::fromLatin1(data.left(200))).hasMatch())
        return texts;
    if (!mbox) {
        messageTexts(data, texts);
        return texts;
    }
    QByteArray message;
    for (const QByteArray& line : data.split('\n')) {
        // Each "From " line closes the message before it and starts the next one; the line itself
        // belongs to neither.
        if (line.startsWith("From ")) {
            if (!message.isEmpty())
                messageTexts(message, texts);
            message.clear();
            continue;
        }
        // mboxrd escapes a body line that begins with "From ".
        message += (line.startsWith(">From ") ? line.mid(1) : line) + '\n';
    }
    if (!message.isEmpty())
        messageTexts(message, texts);
    return texts;
}

void parseText(const QString& text, const QString& sourceName, QList<Checkpoint>& out)
{
    static const QRegularExpression number(u"^[0-9]{1,9}$"_s);
    static const QRegularExpression hash(u"^[0-9a-fA-F]{64}$"_s);
    static const QRegularExpression instant(u"^([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2})Z$"_s);
    // The dash of a signature line may have been lost on the way (a mail in a code page without it).
    static const QRegularExpression signature(u"^\\S{1,3} ([0-9a-f]{16}) ([A-Za-z0-9+/]{86}==)$"_s);
    // Tried first on every line: an optional prefix with the word MARCO and no digits, then a
    // number and 16 to 64 hex digits. "MARCO 1234 0123456789ABCDEF" gives number 1234, the hash in
    // lower case and typed = true.
    static const QRegularExpression typed(u"^(?:.*\\bMARCO\\b[^0-9]*)?([0-9]{1,9}) +([0-9a-fA-F]{16,64})$"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = line.trimmed();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString where = u"%1, linha %2"_s.arg(sourceName).arg(i + 1);
        if (const QRegularExpressionMatch m = typed.match(lines[i]); m.hasMatch()) {
            Checkpoint c;
            c.number = m.captured(1).toInt();
            c.hash = m.captured(2).toLower();
            c.typed = true;
            c.source = where;
            out << c;
            continue;
        }
        // A signed block needs four lines: origin, number, a 64-digit hash and the instant. A
        // block cut short or with any malformed line is passed over, and the scan moves on to the
        // next line.
        if (!lines[i].startsWith(u"orv-caixa "_s) || i + 3 >= lines.size())
            continue;
        const QRegularExpressionMatch when = instant.match(lines[i + 3]);
        if (!number.match(lines[i + 1]).hasMatch() || !hash.match(lines[i + 2]).hasMatch() ||
            !when.hasMatch())
            continue;
        Checkpoint c;
        c.origin = lines[i];
        c.number = lines[i + 1].toInt();
        c.hash = lines[i + 2].toLower();
        c.instant = QDateTime::fromString(when.captured(1), u"yyyy-MM-ddTHH:mm:ss"_s);
        // fromString reads local time; switching the spec to UTC keeps the same clock fields,
        // matching the Z the text ends with.
        c.instant.setTimeSpec(Qt::UTC);
        c.source = where;
        qsizetype j = i + 4;
        // One blank line may separate the signed lines from the signatures, as text() writes them.
        if (j < lines.size() && lines[j].isEmpty())
            ++j;
        for (; j < lines.size(); ++j) {
            const QRegularExpressionMatch s = signature.match(lines[j]);
            if (!s.hasMatch())
                break;
            c.signatures << CheckpointSignature{s.captured(1),
                                                QByteArray::fromBase64(s.captured(2).toLatin1())};
        }
        out << c;
        i = j - 1;
    }
}

QList<Checkpoint> readOne(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        QList<Checkpoint> all;
        // Reads only the folder's own .eml files, in name order; subfolders are not read.
        const QStringList names = QDir(path).entryList({u"*.eml"_s, u"*.EML"_s}, QDir::Files, QDir::Name);
        for (const QString& name : names)
            all << readOne(QDir(path).filePath(name));
        return all;
    }
    if (!info.isFile())
        throw CheckpointFileError(u"%1 não é um arquivo nem uma pasta."_s.arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CheckpointFileError(u"%1 não pôde ser lido: %2."_s.arg(path, file.errorString()));
    return parseCheckpoints(file.readAll(), info.fileName());
}

} // namespace

QString Checkpoint::signedText() const
{
    // These exact bytes are hashed and signed, each of the four lines ending in a newline, so any
    // change to this layout breaks the check of every stored signature.
    return origin + u'\n' + QString::number(number) + u'\n' + hash + u'\n' + instantLine(instant) + u'\n';
}

QString Checkpoint::text() const
{
    QString out = signedText() + u'\n';
    for (const CheckpointSignature& s : signatures)
        out += u"\u2014 "_s + s.keyId + u' ' + QString::fromLatin1(s.signature.toBase64()) + u'\n';
    return out;
}

QString Checkpoint::shortText() const
{
    return u"evento global %1 (%2…)"_s.arg(number).arg(hash.left(16).toUpper());
}

QString checkpointOrigin(Database& db)
{
    QString cnpj;
    if (const std::optional<Row> row = organizationRow(db))
        cnpj = row->toString(u"ct_cnpj").remove(QRegularExpression(u"[^0-9]"_s));
    QString name = db.settings().database;
    // Keeps what follows the last '/', '\' or ':', so "host:/dados/caixa.fdb" gives "caixa.fdb".
    // When none is present, -1 + 1 keeps the whole text.
    name = name.mid(
        std::max(name.lastIndexOf(u'/'), std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u':'))) + 1);
    return u"orv-caixa %1 %2"_s.arg(cnpj.isEmpty() ? u"sem-cnpj"_s : cnpj,
                                    name.isEmpty() ? u"banco"_s : name);
}

Checkpoint signCheckpoint(const StationKey& key, const QString& origin, const Head& global,
                          const QDateTime& utc)
{
    Checkpoint c;
    c.origin = origin;
    c.number = global.number;
    c.hash = global.hash.toLower();
    // Whole seconds: the text carries no more.
    const QDateTime when = utc.toUTC();
    // Built from hour, minute and second only, dropping milliseconds, so the instant parsed back
    // from text() equals the one signed.
    c.instant = QDateTime(when.date(), QTime(when.time().hour(), when.time().minute(), when.time().second()),
                          Qt::UTC);
    // The signature covers the hash of the UTF-8 signed text. signHex answers in hex, which is
    // kept as raw bytes here and shown in base64 by text().
    c.signatures << CheckpointSignature{
        key.id(), QByteArray::fromHex(key.signHex(hashHex(c.signedText().toUtf8())).toLatin1())};
    return c;
}

bool checkpointSignatureValid(const Checkpoint& checkpoint, const CheckpointSignature& signature,
                              const QByteArray& publicKey)
{
    // Rebuilds the signed text from the parsed fields, so origin, number, lower-case hash and
    // instant must reproduce it character for character.
    return signatureValid(publicKey, hashHex(checkpoint.signedText().toUtf8()),
                          QString::fromLatin1(signature.signature.toHex()));
}

QList<Checkpoint> parseCheckpoints(const QByteArray& data, const QString& sourceName)
{
    QList<Checkpoint> found;
    // A message is read as its reader sees it: its encoded form would give a copy without its signatures.
    const QStringList texts = mailTexts(data);
    // The raw data is parsed only when no mail message was found; otherwise each message is
    // numbered from 1 in the source name.
    if (texts.isEmpty())
        parseText(QString::fromUtf8(data), sourceName, found);
    for (qsizetype i = 0; i < texts.size(); ++i)
        parseText(texts[i], u"%1, mensagem %2"_s.arg(sourceName).arg(i + 1), found);
    return found;
}

CheckpointFileError::CheckpointFileError(const QString& message) : std::runtime_error(message.toStdString())
{
}

QList<Checkpoint> readCheckpointFiles(const QStringList& paths)
{
    QList<Checkpoint> all;
    for (const QString& path : paths) {
        const QList<Checkpoint> read = readOne(path);
        // A single path with nothing readable makes the whole call fail.
        if (read.isEmpty())
            throw CheckpointFileError(
                u"%1 não tem nenhum marco legível (nem marco assinado, nem selo digitado como "
                u"\"MARCO 1234 0123456789ABCDEF\")."_s.arg(path));
        all << read;
    }
    // The same checkpoint kept in several places (each station's seals file, the mailbox) is checked once:
    // its signed copy first. Copies that differ in anything signed are all checked.
    std::stable_sort(all.begin(), all.end(), [](const Checkpoint& a, const Checkpoint& b) {
        // Orders by number, then signed blocks before typed seals (false before true), then more
        // signatures first. The sort is stable, so equal entries keep their file order.
        return std::tuple(a.number, a.typed, -a.signatures.size()) <
               std::tuple(b.number, b.typed, -b.signatures.size());
    });
    QList<Checkpoint> unique;
    QSet<QString> seen;
    for (const Checkpoint& c : std::as_const(all)) {
        // Typed seals have an empty origin, so they never share a key with a signed block. A typed
        // seal is dropped only after another typed seal with the same number and hash.
        const QString key = QString::number(c.number) + u' ' + c.hash + u' ' + c.origin;
        // After the first copy, a later copy with the same key is kept only if it is signed and
        // its whole text differs.
        if (seen.contains(key) && (c.typed || c.signatures.isEmpty()))
            continue;
        const QString whole = key + u' ' + c.text();
        if (seen.contains(whole))
            continue;
        seen << key << whole;
        unique << c;
    }
    return unique;
}

bool holdsSealLine(const QByteArray& data)
{
    // Searches the whole data, read as Latin-1, for a seal line: desk, operator, a 10-character
    // batch date, event number, a 16-digit hex seal and a total with comma decimals.
    static const QRegularExpression seal(
        u"CX +([0-9]+) +OP +([0-9]+) +LOTE +([0-9/]{10}) +EVENTO +([0-9]+) +SELO +([0-9A-Fa-f]{16}) +TOTAL "
        u"+(-?[0-9.]+,[0-9]{2})"_s);
    return seal.match(QString::fromLatin1(data)).hasMatch();
}

CheckpointSettings readCheckpointSettings(Database& db)
{
    CheckpointSettings settings;
    if (!schema::tableExists(db, u"CONTROLE_MARCOS"_s))
        return settings;
    const std::optional<Row> row =
        db.queryOne(u"SELECT cmc_intervalo, cmc_email FROM controle_marcos WHERE cmc_codigo = 1"_s);
    if (!row)
        return settings;
    if (!row->isNull(u"cmc_intervalo") && row->toInt(u"cmc_intervalo") > 0)
        settings.intervalMinutes = int(row->toInt(u"cmc_intervalo"));
    settings.email = row->toString(u"cmc_email").trimmed();
    return settings;
}

void saveCheckpointSettings(Database& db, const CheckpointSettings& settings)
{
    const Params params{{"p_intervalo", settings.intervalMinutes},
                        {"p_email", textOrNull(settings.email.trimmed())}};
    // Keeps a single settings row under code 1, inserting it on the first save and updating it
    // afterwards.
    db.exec(u"UPDATE OR INSERT INTO controle_marcos (cmc_codigo, cmc_intervalo, cmc_email) VALUES (1, "
            u":p_intervalo, "
            u":p_email) MATCHING (cmc_codigo)"_s,
            params);
}

std::optional<Head> appendCheckpointEvent(Database& db, const QStringList& chains, bool always)
{
    Journal& journal = db.journal();
    if (!journal.active())
        return std::nullopt;
    QStringList candidates;
    // Only batch chains become candidates, each once; the global chain is never cited within
    // itself.
    for (const QString& chain : chains)
        if (chain != globalChain && batchOfChain(chain) && !candidates.contains(chain))
            candidates << chain;
    // An open batch may have been worked by a station that ended before its checkpoint.
    db.forEach(u"SELECT clo_caixa, clo_operador, clo_data FROM caixa_lotes WHERE clo_situacao = 'A'"_s, {},
               [&](const Row& row) {
                   const QString chain =
                       batchChain(BatchKey{int(row.toInt(u"clo_caixa")), int(row.toInt(u"clo_operador")),
                                           row.toDate(u"clo_data")});
                   if (!candidates.contains(chain))
                       candidates << chain;
               });
    // With nothing to cite and always false, nothing is read further and no event is written.
    if (candidates.isEmpty() && !always)
        return std::nullopt;

    QHash<QString, int> cited; // chain -> the highest event number a recent global event cites
    // Reads only the newest recentGlobalEvents global events, newest first. Of these, only
    // checkpoint and batch events supply citations.
    db.forEach(u"SELECT FIRST %1 cj_tipo, cj_conteudo, cj_caixa, cj_operador, cj_data FROM caixa_jornal "
               u"WHERE cj_cadeia = :p_cadeia ORDER BY "
               u"cj_numero DESC"_s.arg(recentGlobalEvents),
               {{"p_cadeia", globalChain}}, [&](const Row& row) {
                   const QString eventKind = row.toString(u"cj_tipo").trimmed();
                   if (eventKind != kind::checkpoint && eventKind != kind::batchOpened &&
                       eventKind != kind::batchReopened && eventKind != kind::batchClosed)
                       return;
                   Event e;
                   e.content = row.toString(u"cj_conteudo");
                   parseContent(e);
                   const auto note = [&](const QString& chain, const std::optional<QString>& number) {
                       if (!number)
                           return;
                       // operator[] inserts 0 for a chain not yet seen, so the first number noted
                       // replaces it unless that number is not above 0.
                       int& highest = cited[chain];
                       highest = std::max(highest, number->toInt());
                   };
                   if (eventKind == kind::checkpoint) {
                       for (const Section& s : std::as_const(e.sections))
                           if (s.table == citedTable)
                               note(bare(s.value(u"cadeia"_s).value_or(QString())), s.value(u"numero"_s));
                   } else if (!row.isNull(u"cj_caixa") && !row.isNull(u"cj_data")) {
                       // The batch a global batch event cites is named by its columns; a wrong one only
                       // makes this chain cited again.
                       note(batchChain(BatchKey{int(row.toInt(u"cj_caixa")), int(row.toInt(u"cj_operador")),
                                                row.toDate(u"cj_data")}),
                            e.field(u"lote_numero"_s));
                   }
               });

    const auto columns =
        QSharedPointer<const Columns>::create(QStringList{u"cadeia"_s, u"numero"_s, u"hash"_s});
    QList<Row> heads;
    for (const QString& chain : std::as_const(candidates)) {
        const Head head = journal.head(chain);
        // Leaves out a chain with no events yet, and one whose head a recent global event already
        // cites. A head of 7 cited at 7 is skipped; a head of 7 cited only at 5 is cited again at
        // 7.
        if (head.number == 0 || cited.value(chain) >= head.number)
            continue;
        heads << Row(columns, {SqlValue(chain), SqlValue(qint64(head.number)), SqlValue(head.hash)});
    }
    // With always true, a checkpoint is written even with no heads, giving an event with an empty
    // body.
    if (heads.isEmpty() && !always)
        return std::nullopt;
    Body body;
    for (const Row& row : std::as_const(heads))
        body.row(citedTable, row, columns->names());
    WriteScope scope(db);
    const Head head = journal.append(globalChain, kind::checkpoint, {}, body);
    scope.commit();
    return head;
}

} // namespace orv::journal
