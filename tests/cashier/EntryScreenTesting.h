#pragma once

// The entry screen on a fresh demonstration database, driven with keys: the receipt printer mapped to a
// file, the daily log in a temporary folder and the clock fixed.

#include "TestDatabase.h"
#include "cashier/SlipCodes.h"
#include "cashier/ULancamentos.h"
#include "cashier/ULancamentosKVL.h"
#include "common/Clock.h"
#include "common/PrinterPort.h"
#include "data/SessionSettings.h"
#include "registers/RegisterTesting.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace orv::test {

// The screen as the program has it: its keys and fields reach it through the application.
class EntryScreen
{
public:
    explicit EntryScreen(const QDateTime& now = QDateTime(QDate(2026, 12, 1), QTime(10, 30, 15)))
        : m_clock(now), m_database(TestDatabase::Content::Demo)
    {
        m_session.orgCode = QStringLiteral("9999");
        m_session.orgAcronym = QStringLiteral("PMC");
        m_session.currentYear = now.date().year();
        m_session.printerPort = QStringLiteral("LPT1");
        m_session.logFolder = m_files.path() + QStringLiteral("/");
        m_session.logFileMask = QStringLiteral("AAMMDDCX");
        m_ports.setPath(QStringLiteral("LPT1"), printerPath());
    }

    ~EntryScreen() { closeWindow(); }

    Database& db() { return m_database.db(); }
    SessionSettings& session() { return m_session; }
    PrinterPortMap& ports() { return m_ports; }
    ScopedFixedClock& clock() { return m_clock; }
    ScriptedMessages& boxes() { return m_boxes; }
    TestDatabase& database() { return m_database; }
    QString folder() const { return m_files.path(); }

    cashier::TfrmLancamentos* open(QWidget* parent = nullptr)
    {
        return show(std::make_unique<cashier::TfrmLancamentos>(db(), m_session, m_ports, m_openers, parent));
    }
    // The client-variant screen, its program folder the fixture's temporary folder.
    cashier::TfrmLancamentos* openVariant()
    {
        return show(std::make_unique<cashier::TfrmLancamentosKVL>(db(), m_session, m_ports, m_openers, folder()));
    }
    cashier::TfrmLancamentos* show(std::unique_ptr<cashier::TfrmLancamentos> window)
    {
        m_window = std::move(window);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QCoreApplication::processEvents();
        return m_window.get();
    }
    cashier::TfrmLancamentos* window() { return m_window.get(); }
    cashier::EntryScreenOpeners& openers() { return m_openers; }

    void closeWindow()
    {
        if (m_window && m_window->isVisible())
            m_window->close();
        m_window.reset();
    }

    // ---- controls ----
    template <class T> T* get(const char* name) { return child<T>(m_window.get(), name); }
    QLineEdit* field(const char* name) { return get<QLineEdit>(name); }
    QComboBox* combo(const char* name) { return get<QComboBox>(name); }
    QString label(const char* name) { return get<QLabel>(name)->text(); }
    QWidget* focused() { return QApplication::focusWidget(); }
    QString focusedName() { return focused() ? focused()->objectName() : QString(); }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = focused() ? focused() : m_window.get();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    void enter() { key(Qt::Key_Return); }

    // Types into the focused field (after clearing it) and presses Enter.
    void type(const QString& text)
    {
        QWidget* target = focused();
        QVERIFY2(target, "no focused control");
        if (auto* edit = qobject_cast<QLineEdit*>(target)) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
        }
        QTest::keyClicks(target, text);
        QTest::keyClick(target, Qt::Key_Return);
    }

    // Puts the focus in a field as a click would.
    void click(const char* name)
    {
        QWidget* widget = get<QWidget>(name);
        widget->setFocus(Qt::MouseFocusReason);
    }

    // Desk, operator and date typed in the batch panel; leaving the date opens the batch. The questions
    // the opening asks take the queued answers.
    void openBatch(int desk, int operatorCode, const QDate& date)
    {
        click("CbEdtCaixa");
        type(QString::number(desk));
        type(QString::number(operatorCode));
        type(date.toString(QStringLiteral("ddMMyyyy")));
    }

    // The batch of desk 1, operator 2 on `date` opened new ("Confirma a ABERTURA?" answered); its slip and
    // question forgotten.
    void openNewBatch(const QDate& date = QDate(2026, 12, 1))
    {
        boxes().queueAnswer(MsgButton::Yes);
        openBatch(1, 2, date);
        clearPrinted();
        boxes().clear();
    }

    // The same, with one receipt of 100,00 paid in cash written into it as the screen stores one.
    void openNewBatchWithACashReceipt(const QDate& date = QDate(2026, 12, 1))
    {
        openNewBatch(date);
        db().exec(QStringLiteral("INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, "
                                 "cla_receita, cla_operacao, cla_movimento, cla_valor, cla_vr_total, cla_pagto) "
                                 "VALUES (1, 2, :p_data, 1, 2, 'CB', 'N', 100, 100, 'D')"),
                  {{"p_data", date}});
    }

    // A collection code of this organization due on the given day, worth `cents`, for the IPTU link.
    static QString slip(qint64 cents, const QString& dueYyyymmdd = QStringLiteral("20261210"))
    {
        return Collection().value(cents).due(dueYyyymmdd).code();
    }

    // Insert, the code scanned, Enter through every field to Extra3 and out of it: the recording asks its
    // questions (queue the answers before).
    void typeReceipt(const QString& code)
    {
        key(Qt::Key_Insert);
        type(code);
        while (focused() && focused()->objectName() != u"CurrencyEdtExtra3")
            enter();
        enter();
    }

    // Insert (the recording's questions answered: authenticate, no third copy) and the operation chosen.
    void newReceiptOf(int operationIndex)
    {
        boxes().queueAnswers({MsgButton::Yes, MsgButton::No});
        key(Qt::Key_Insert);
        click("CbBoxOperacao");
        QComboBox* operation = combo("CbBoxOperacao");
        while (operation->currentIndex() < operationIndex)
            QTest::keyClick(operation, Qt::Key_Down);
    }

    // Insert, "Recebimento Geral" with the revenue and value typed, and Enter out of "Juros": recorded
    // (authenticated, no further copy).
    void recordTyped(int revenue, const QString& value)
    {
        newReceiptOf(3);
        click("CbEdtReceita");
        type(QString::number(revenue));
        click("CurrencyEdtValor");
        type(value);
        click("CurrencyEdtJuros");
        enter();
    }

    // ---- what came out ----
    QString printerPath() const { return m_files.path() + QStringLiteral("/printer.bin"); }
    QByteArray printed() const
    {
        QFile file(printerPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void clearPrinted() { QFile::remove(printerPath()); }
    QString logText() const
    {
        const QStringList files = QDir(m_files.path()).entryList({QStringLiteral("*.txt")});
        if (files.isEmpty())
            return {};
        QFile file(QDir(m_files.path()).filePath(files.first()));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }
    int count(const QString& sql) { return int(db().queryOne(sql)->value(0).toLongLong()); }
    std::optional<Row> receipt(int sequence)
    {
        return db().queryOne(QStringLiteral("select * from caixa_lancamentos where cla_sequencia = :p_seq"),
                             {{"p_seq", sequence}});
    }

private:
    ScopedFixedClock m_clock;
    TestDatabase m_database;
    QTemporaryDir m_files;
    SessionSettings m_session;
    PrinterPortMap m_ports;
    ScriptedMessages m_boxes;
    cashier::EntryScreenOpeners m_openers;
    std::unique_ptr<cashier::TfrmLancamentos> m_window;
};

} // namespace orv::test
