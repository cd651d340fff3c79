/*
 * Shared helpers for the admin commands. CommandLine wraps QCommandLineParser around a declared
 * syntax and turns every parse problem into a UsageError worded in Portuguese. It also offers
 * accessors for required values, dates and four-digit codes. The free functions work out the
 * station's ini path, its folder and the database connection settings from an Invocation, and
 * append the engine's text to database error sentences.
 */
#include "admin/AdminCommands.h"

#include "common/Format.h"
#include "common/ProgramFolder.h"
#include "data/StationConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace orv::admin {

namespace {

// The parser words its errors in English and names only the unknown options; the other two are told apart by
// their fixed wording, and anything else is passed on as it is.
QString parserError(const QCommandLineParser& parser)
{
    // Unknown options are checked first because the parser lists them by name; a text that matches
    // neither pattern below reaches the user in the parser's English.
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.size() == 1)
        return QStringLiteral("Opção desconhecida: '%1'.").arg(unknown.first());
    if (unknown.size() > 1)
        return QStringLiteral("Opções desconhecidas: %1.").arg(unknown.join(QStringLiteral(", ")));
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.$"));
    static const QRegularExpression unexpected(QStringLiteral("^Unexpected value after '(.*)'\\.$"));
    const QString text = parser.errorText();
    if (const QRegularExpressionMatch m = missing.match(text); m.hasMatch())
        return QStringLiteral("Falta o valor de '%1'.").arg(m.captured(1));
    if (const QRegularExpressionMatch m = unexpected.match(text); m.hasMatch())
        return QStringLiteral("A opção '%1' não aceita valor.").arg(m.captured(1));
    return text;
}

} // namespace

// Every flag becomes an option without a value and every valued option takes one, named in upper
// case. Positional checks run after parsing; for example, barcode with no text fails as "barcode:
// Falta o código.".
CommandLine::CommandLine(const QString& command, const QStringList& arguments, const Syntax& syntax)
    : m_command(command)
{
    for (const QString& flag : syntax.flags)
        m_parser.addOption(QCommandLineOption(flag));
    for (const QString& option : syntax.valued)
        m_parser.addOption(QCommandLineOption(option, QString(), option.toUpper()));
    if (syntax.rest)
        m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    // The parser takes the first argument for the program's name.
    if (!m_parser.parse(QStringList{command} + arguments))
        fail(parserError(m_parser));
    const QStringList given = m_parser.positionalArguments();
    // A blank argument counts as missing, and the check reads syntax.arguments by index, so that
    // list must have at least required entries.
    for (qsizetype i = 0; i < syntax.required; ++i)
        if (given.value(i).trimmed().isEmpty())
            fail(QStringLiteral("Falta %1.").arg(syntax.arguments[i]));
    // In rest mode surplus positionals belong to the command and are kept; otherwise the first
    // surplus one is named, unless the syntax gives its own extraArguments message.
    if (!syntax.rest && given.size() > syntax.arguments.size())
        fail(syntax.extraArguments.isEmpty()
                 ? QStringLiteral("Argumento a mais: %1.").arg(given[syntax.arguments.size()])
                 : syntax.extraArguments);
}

void CommandLine::fail(const QString& text) const
{
    // Errors are prefixed with the command name, for example "barcode: ", except for runAdmin's
    // global line, whose command is empty.
    throw UsageError((m_command.isEmpty() ? text : m_command + QStringLiteral(": ") + text).toStdString());
}

QString CommandLine::required(const QString& option) const
{
    // An empty value fails just like an absent option.
    const QString text = value(option);
    if (text.isEmpty())
        fail(QStringLiteral("Falta a opção --%1.").arg(option));
    return text;
}

QDate CommandLine::date(const QString& option) const
{
    return converted(option, QStringLiteral("uma data DD/MM/AAAA"),
                     [](const QString& text) {
                         const QDate date = parseDate(text);
                         return date.isValid() ? std::optional(date) : std::nullopt;
                     })
        .value_or(QDate());
}

QString CommandLine::fourDigits(const QString& option) const
{
    // Anchored on the whole text: "$" alone would let a trailing line break through.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}")));
    return converted(option, QStringLiteral("quatro algarismos"),
                     [](const QString& text) {
                         return digits.match(text).hasMatch() ? std::optional(text) : std::nullopt;
                     })
        .value_or(QString());
}

QString withEngineText(const QString& sentence, const DatabaseError& error)
{
    // simplified folds the engine's multi-line text into one line after the sentence.
    return sentence + u' ' + error.serverText().simplified();
}

QString cannotOpen(const QString& database, const DatabaseError& error)
{
    return withEngineText(QStringLiteral("Não foi possível abrir o banco de dados %1.").arg(database), error);
}

QString configFilePath(const Invocation& inv)
{
    // Without --config, caixa.ini in the program's folder is used.
    if (!inv.configFile.isEmpty())
        return inv.configFile;
    return QDir(programFolder()).filePath(caixaIni::fileName);
}

QString stationFolder(const Invocation& inv)
{
    return QFileInfo(configFilePath(inv)).absolutePath();
}

ConnectionSettings connectionSettings(const Invocation& inv)
{
    const StationConfig station = StationConfig::forFile(configFilePath(inv));
    ConnectionSettings settings;
    settings.database = inv.database;
    // --database wins over the ini's key; without either, ORV.FDB in the ini file's folder is
    // used.
    if (settings.database.isEmpty())
        settings.database = station.file()
                                .value(caixaIni::section, caixaIni::databaseKey)
                                .value_or(QDir(stationFolder(inv)).filePath(QStringLiteral("ORV.FDB")));
    // The user, password, role and timeout always come from the station's ini, even when
    // --database names another database.
    settings.user = station.databaseUser();
    settings.password = station.databasePassword();
    settings.role = station.databaseRole();
    settings.connectTimeoutSeconds = station.connectTimeoutSeconds();
    return settings;
}

} // namespace orv::admin
