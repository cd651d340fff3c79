#pragma once

// One cash desk running the entry session without a window, on a fresh demonstration database: what the
// entry session's tests drive and read back (stored rows, printer bytes, the daily log, the boxes shown).

#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "cashier/SlipCodes.h"
#include "cashier/barcode/BarcodeReader.h"
#include "cashier/entry/EntrySession.h"
#include "cashier/entry/KvlEntrySession.h"
#include "common/Clock.h"
#include "common/Format.h"
#include "data/SessionSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace orv::test {

// An amount as the cashier types it ("1.234,56").
inline Money money(const QString& typed)
{
    const std::optional<Money> value = parseMoney(typed);
    if (!value)
        qFatal("bad amount in test data: %s", qPrintable(typed));
    return *value;
}
inline Money money(const char* typed)
{
    return money(QString::fromUtf8(typed));
}

// Where the cursor goes after a step: the field the step sent it to, else the phase's own.
inline cashier::EntryField cursorOf(const cashier::EntrySession& entry)
{
    const cashier::EntryScreenState screen = entry.screen();
    return screen.focus != cashier::EntryField::None ? screen.focus : screen.home;
}

// One station on a fresh demonstration database: the printer mapped to a file, the log in a temporary
// folder, the clock fixed on 01/12/2026 10:30:15.
class Station
{
public:
    // The client variant: organization 3248's session, its desk remembered in the temporary folder.
    enum class Screen
    {
        Standard,
        ClientVariant
    };
    // On a database of its own, or on one given (a server's).
    explicit Station(std::unique_ptr<Database> given = {}, Screen screen = Screen::Standard)
        : Station(screen == Screen::ClientVariant ? QStringLiteral("3248") : QStringLiteral("9999"),
                  std::move(given))
    {
    }
    // The screen the organization works with.
    explicit Station(const QString& organization, std::unique_ptr<Database> given = {})
        : m_clock(QDateTime(QDate(2026, 12, 1), QTime(10, 30, 15))), m_given(std::move(given))
    {
        if (!m_given)
            m_database = std::make_unique<TestDatabase>(TestDatabase::Content::Demo);
        m_settings.orgCode = organization;
        m_settings.orgAcronym = QStringLiteral("PMC");
        m_settings.currentYear = 2026;
        m_settings.printerPort = QStringLiteral("LPT1");
        m_settings.logFolder = m_files.path() + QStringLiteral("/");
        m_settings.logFileMask = QStringLiteral("AAMMDDCX");
        m_ports.setPath(QStringLiteral("LPT1"), m_files.path() + QStringLiteral("/printer.bin"));
        if (clientVariant())
            m_entry = std::make_unique<cashier::KvlEntrySession>(db(), m_settings, m_ports, m_prompter,
                                                                 cashier::DeskMemory::fileIn(m_files.path()));
        else
            m_entry = std::make_unique<cashier::EntrySession>(
                db(), m_settings, m_ports, m_prompter,
                cashier::EntryRules::forOrganization(m_settings.orgCode));
        m_entry->start();
    }

    Database& db() { return m_given ? *m_given : m_database->db(); }
    cashier::EntrySession& entry() { return *m_entry; }
    bool clientVariant() const
    {
        return cashier::entryScreenFor(m_settings.orgCode) == cashier::EntryScreen::ClientVariant;
    }
    ScriptedPrompter& prompter() { return m_prompter; }
    // The texts shown since the last call, an error's marked "!" and a warning's "*".
    QStringList said()
    {
        QStringList texts;
        for (const ScriptedPrompter::Box& box : m_prompter.takeBoxes())
            texts << (box.kind == ScriptedPrompter::Kind::Error     ? QStringLiteral("!")
                      : box.kind == ScriptedPrompter::Kind::Warning ? QStringLiteral("*")
                                                                    : QString()) +
                         box.text;
        return texts;
    }
    ScopedFixedClock& clock() { return m_clock; }

    // The batch panel typed and its date left; the opening's questions take `answers`.
    void openBatch(int desk, int operatorCode, const QDate& date, const QList<bool>& answers = {true})
    {
        cashier::BatchFields& fields = m_entry->batchFields();
        fields.desk = QString::number(desk);
        fields.operatorCode = QString::number(operatorCode);
        fields.date = date;
        fields.dateBlank = false;
        m_entry->deskLeft();
        m_entry->operatorLeft();
        m_prompter.answer(answers);
        m_entry->batchDateLeft();
    }
    void openTheBatch()
    {
        openBatch(1, 2, QDate(2026, 12, 1));
        clearOutput();
    }

    // Insert, the organization's slip read and the value fields left: the receipt waits to be recorded.
    void read(qint64 cents, cashier::Movement movement = cashier::Movement::Normal)
    {
        m_entry->newReceipt();
        m_entry->form().movement = movement;
        m_entry->form().barcode =
            Collection().org(m_settings.orgCode).value(cents).due(QStringLiteral("20261210")).code();
        m_entry->barcodeEntered();
        m_entry->revenueLeft();
        m_entry->valueLeft();
        m_entry->chargedLeft();
    }
    // Extra3 left: the recording asks its questions, answered by `answers`.
    void confirm(const QList<bool>& answers = {true, false})
    {
        m_prompter.answer(answers);
        m_entry->recordReceipt();
    }
    void record(qint64 cents, const QList<bool>& answers = {true, false},
                cashier::Movement movement = cashier::Movement::Normal)
    {
        read(cents, movement);
        confirm(answers);
    }
    // The amount handed over typed and left: the change is worked out and nothing is stored yet (the
    // standard screen asks about a short amount here, the client variant when the payment is finished).
    void takeAmount(const QString& paid)
    {
        if (clientVariant()) {
            m_entry->form().cash = money(paid);
            m_entry->paidEntered();
        } else {
            m_entry->form().paid = money(paid);
            m_entry->paidLeft();
        }
    }
    // The amount handed over and the payment finished: a short amount's question, if asked, and "Realizar
    // novo lançamento?" take `answers`.
    void pay(const QString& paid, const QList<bool>& answers = {true})
    {
        m_prompter.answer(answers);
        takeAmount(paid);
        if (clientVariant())
            m_entry->paidLeft();
        else
            m_entry->paymentKindLeft();
    }
    void reverse(cashier::Movement movement, int sequence, const QList<bool>& answers)
    {
        m_entry->newReceipt();
        m_entry->movementChosen(movement);
        m_entry->form().reversalSequence = QString::number(sequence);
        m_prompter.answer(answers);
        m_entry->reversalSequenceLeft();
    }

    QByteArray printed() const
    {
        QFile file(m_files.path() + QStringLiteral("/printer.bin"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The station's folder: the daily log's, its seals file's and the printer's file.
    QString folder() const { return m_files.path(); }
    QString logPath() const
    {
        const QStringList files = QDir(m_files.path()).entryList({QStringLiteral("*.txt")});
        return files.isEmpty() ? QString() : QDir(m_files.path()).filePath(files.first());
    }
    QStringList logLines() const
    {
        if (logPath().isEmpty())
            return {};
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    void clearOutput()
    {
        QFile::remove(m_files.path() + QStringLiteral("/printer.bin"));
        m_prompter.clear();
    }
    std::optional<Row> receipt(int sequence)
    {
        return db().queryOne(QStringLiteral("select * from caixa_lancamentos where cla_sequencia = :p_seq"),
                             {{"p_seq", sequence}});
    }
    int count(const QString& sql) { return int(db().queryOne(sql)->value(0).toLongLong()); }
    int receipts() { return count(QStringLiteral("select count(*) from caixa_lancamentos")); }

private:
    ScopedFixedClock m_clock;
    std::unique_ptr<Database> m_given;
    std::unique_ptr<TestDatabase> m_database;
    QTemporaryDir m_files;
    SessionSettings m_settings;
    PrinterPortMap m_ports;
    ScriptedPrompter m_prompter;
    std::unique_ptr<cashier::EntrySession> m_entry;
};

inline Money paidOf(Station& station, int sequence)
{
    const std::optional<Row> row = station.receipt(sequence);
    return row ? row->toMoney(u"cla_vr_pago") : Money();
}

} // namespace orv::test
