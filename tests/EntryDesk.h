#pragma once

// One entry session on a day's database, without a window: the standard screen or the client variant, its
// printer and daily log in a folder of its own, each step typed as a cashier types it and each question
// answered yes (no second copy of a slip). Tests that record a whole day through both sessions drive it.

#include "ScriptedPrompter.h"
#include "cashier/SlipCodes.h"
#include "cashier/entry/EntrySession.h"
#include "cashier/entry/KvlEntrySession.h"
#include "closing/summary/DrawerCount.h"
#include "common/PrinterPort.h"
#include "data/SessionSettings.h"

#include <QString>

#include <memory>
#include <optional>

namespace orv::test {

using namespace Qt::StringLiterals;

class EntryDesk
{
public:
    EntryDesk(Database& db, const QString& folder, bool clientVariant)
    {
        m_settings.orgCode = clientVariant ? u"3248"_s : u"9999"_s;
        m_settings.orgAcronym = u"PMC"_s;
        m_settings.currentYear = 2026;
        m_settings.printerPort = u"LPT1"_s;
        m_settings.loggedUser = u"TESOUREIRO"_s;
        m_settings.logFolder = folder + u'/';
        m_settings.logFileMask = u"AAMMDDCX"_s;
        m_ports.setPath(u"LPT1"_s, folder + u"/printer.bin"_s);
        if (clientVariant)
            m_entry = std::make_unique<cashier::KvlEntrySession>(db, m_settings, m_ports, m_prompter,
                                                                 cashier::DeskMemory::fileIn(folder));
        else
            m_entry = std::make_unique<cashier::EntrySession>(
                db, m_settings, m_ports, m_prompter,
                cashier::EntryRules::forOrganization(m_settings.orgCode));
        // The drawer counted at each closing: one R$ 200 note short of what is expected, explained.
        m_entry->setDrawerCountAsker([](const closing::DrawerCount& asked) {
            closing::DrawerCount count;
            count.expected = asked.expected;
            count.cheques = asked.expected - Money::fromReais(200);
            count.reason = u"Falta uma nota"_s;
            return std::optional(count);
        });
        m_entry->start();
    }

    cashier::EntrySession& entry() { return *m_entry; }
    ScriptedPrompter& prompter() { return m_prompter; }

    // The batch panel typed: a batch not stored yet is opened ("Confirma a ABERTURA?" Sim), a closed one
    // shown.
    void show(const BatchKey& batch)
    {
        cashier::BatchFields& fields = m_entry->batchFields();
        fields.desk = QString::number(batch.desk);
        fields.operatorCode = QString::number(batch.operatorCode);
        fields.date = batch.date;
        fields.dateBlank = false;
        m_entry->deskLeft();
        m_entry->operatorLeft();
        m_entry->batchDateLeft();
    }
    void open(const BatchKey& batch)
    {
        m_prompter.answer({true});
        show(batch);
    }
    // The receipt's instalment corrected (its tax page), the change saved.
    void correct(int sequence)
    {
        m_entry->chooseRow(sequence - 1);
        m_entry->startCorrection();
        m_entry->form().instalment = u"7"_s;
        m_prompter.answer({true});
        m_entry->saveCorrection();
    }
    // A slip of `cents` read, its fields left, the authentication confirmed, no second copy.
    void record(qint64 cents)
    {
        m_entry->newReceipt();
        m_entry->form().barcode = Collection().org(m_settings.orgCode).value(cents).due(u"20261210"_s).code();
        m_entry->barcodeEntered();
        m_entry->revenueLeft();
        m_entry->valueLeft();
        m_entry->chargedLeft();
        m_prompter.answer({true, false});
        m_entry->recordReceipt();
    }
    // The standard screen: the amount handed over, then the payment kind; "Realizar novo lançamento?" yes.
    void pay(Money paid)
    {
        m_entry->form().paid = paid;
        m_prompter.answer({true});
        m_entry->paidLeft();
        m_entry->paymentKindLeft();
    }
    // The client variant: the cash handed over for the receipt or the block.
    void payCash(Money cash)
    {
        m_entry->form().cash = cash;
        m_entry->paidEntered();
        m_prompter.answer({true});
        m_entry->paidLeft();
    }
    void reverse(int sequence)
    {
        m_entry->newReceipt();
        m_entry->movementChosen(cashier::Movement::Reversal);
        m_entry->form().reversalSequence = QString::number(sequence);
        m_prompter.answer({true, false});
        m_entry->reversalSequenceLeft();
    }
    void close()
    {
        m_prompter.answer(u"Deseja realmente FECHAR este lote?"_s, true);
        m_entry->closeBatch();
    }
    // What the session said that was an error: none is expected while recording the day.
    QStringList errors()
    {
        QStringList texts;
        for (const ScriptedPrompter::Box& box : m_prompter.takeBoxes())
            if (box.kind == ScriptedPrompter::Kind::Error)
                texts << box.text;
        return texts;
    }

private:
    SessionSettings m_settings;
    PrinterPortMap m_ports;
    ScriptedPrompter m_prompter;
    std::unique_ptr<cashier::EntrySession> m_entry;
};

} // namespace orv::test
