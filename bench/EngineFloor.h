#pragma once

// The engine's own floor for the recording benchmarks: a statement through the Firebird API itself, prepared
// once, its positional parameters written once into one message buffer laid out as the server describes it;
// a timed step changes one field and runs start, execute, commit. No code of the program runs in the loop.
//
// Beside it, what the recording benchmarks measure against a server: the CPU time the server process has
// used.

#include "data/Database.h"

#include <firebird/Interface.h>

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <cstring>
#include <variant>
#include <vector>

namespace orv::bench {

// One parameter's value as the raw statement sends it: null, a whole number, an amount in ten-thousandths, a
// date or a text.
struct RawMoney
{
    qint64 units;
};
using RawValue = std::variant<std::monostate, qint64, RawMoney, QDate, QByteArray>;

class RawStatement
{
public:
    RawStatement(const ConnectionSettings& settings, const QByteArray& sql,
                 const std::vector<RawValue>& values)
        : m_master(Firebird::fb_get_master_interface()), m_status(m_master->getStatus()), m_st(m_status)
    {
        using namespace Firebird;
        IXpbBuilder* dpb = m_master->getUtilInterface()->getXpbBuilder(&m_st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&m_st, isc_dpb_user_name, settings.user.toUtf8().constData());
        if (!settings.password.isEmpty())
            dpb->insertString(&m_st, isc_dpb_password, settings.password.toUtf8().constData());
        dpb->insertString(&m_st, isc_dpb_lc_ctype, "UTF8");
        IProvider* provider = m_master->getDispatcher();
        m_attachment = provider->attachDatabase(&m_st, settings.database.toUtf8().constData(),
                                                dpb->getBufferLength(&m_st), dpb->getBuffer(&m_st));
        provider->release();
        dpb->dispose();
        ITransaction* t = start();
        m_statement = m_attachment->prepare(&m_st, t, 0, sql.constData(), SQL_DIALECT_V6, 0);
        t->commit(&m_st);
        m_metadata = m_statement->getInputMetadata(&m_st);
        m_buffer.assign(m_metadata->getMessageLength(&m_st), 0);
        for (unsigned i = 0; i < m_metadata->getCount(&m_st); ++i)
            m_offsets.push_back(m_metadata->getOffset(&m_st, i));
        for (unsigned i = 0; i < m_metadata->getCount(&m_st) && i < values.size(); ++i)
            write(i, values[i]);
    }

    ~RawStatement()
    {
        m_metadata->release();
        m_statement->free(&m_st);
        m_attachment->detach(&m_st);
        m_status->dispose();
    }

    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    // An INTEGER parameter's new value, written where it lies.
    void setInteger(unsigned index, qint32 value)
    {
        std::memcpy(&m_buffer[m_offsets[index]], &value, sizeof value);
    }

    // The timed step: a transaction of its own, the statement, the commit.
    void executeAndCommit()
    {
        Firebird::ITransaction* t = start();
        m_statement->execute(&m_st, t, m_metadata, m_buffer.data(), nullptr, nullptr);
        t->commit(&m_st);
    }

private:
    Firebird::ITransaction* start()
    {
        static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                            isc_tpb_rec_version, isc_tpb_wait};
        return m_attachment->startTransaction(&m_st, sizeof tpb, tpb);
    }

    void write(unsigned i, const RawValue& value)
    {
        short* null = reinterpret_cast<short*>(&m_buffer[m_metadata->getNullOffset(&m_st, i)]);
        unsigned char* field = &m_buffer[m_metadata->getOffset(&m_st, i)];
        const unsigned type = m_metadata->getType(&m_st, i);
        const unsigned length = m_metadata->getLength(&m_st, i);
        *null = std::holds_alternative<std::monostate>(value) ? -1 : 0;
        if (*null)
            return;
        const auto integer = [&](qint64 v) {
            if (type == SQL_SHORT) {
                const qint16 n = qint16(v);
                std::memcpy(field, &n, 2);
            } else if (type == SQL_LONG) {
                const qint32 n = qint32(v);
                std::memcpy(field, &n, 4);
            } else
                std::memcpy(field, &v, 8);
        };
        if (const auto* n = std::get_if<qint64>(&value)) {
            qint64 scaled = *n;
            for (int k = m_metadata->getScale(&m_st, i); k < 0; ++k)
                scaled *= 10;
            integer(scaled);
        } else if (const auto* m = std::get_if<RawMoney>(&value)) {
            qint64 scaled = m->units;
            for (int k = m_metadata->getScale(&m_st, i); k > -4; --k)
                scaled /= 10;
            integer(scaled);
        } else if (const auto* d = std::get_if<QDate>(&value)) {
            const ISC_DATE days = ISC_DATE(QDate(1858, 11, 17).daysTo(*d));
            std::memcpy(field, &days, 4);
        } else if (const auto* text = std::get_if<QByteArray>(&value)) {
            if (type == SQL_TEXT) {
                std::memset(field, ' ', length);
                std::memcpy(field, text->constData(), size_t(std::min<qsizetype>(text->size(), length)));
            } else {
                const quint16 size = quint16(text->size());
                std::memcpy(field, &size, 2);
                std::memcpy(field + 2, text->constData(), size);
            }
        }
    }

    Firebird::IMaster* m_master;
    Firebird::IStatus* m_status;
    Firebird::ThrowStatusWrapper m_st;
    Firebird::IAttachment* m_attachment = nullptr;
    Firebird::IStatement* m_statement = nullptr;
    Firebird::IMessageMetadata* m_metadata = nullptr;
    std::vector<unsigned char> m_buffer;
    std::vector<unsigned> m_offsets;
};

// CPU time, in milliseconds, that this process's child server (the test server) has used so far; 0 when there
// is none. The server is looked for once.
inline double serverCpuMs()
{
    static QString statPath;
    if (statPath.isEmpty()) {
        const QByteArray self = QByteArray::number(::getpid());
        for (const QString& pid :
             QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray stat = file.readAll();
            const qsizetype open = stat.indexOf('(');
            const qsizetype close = stat.lastIndexOf(')');
            // After the name: the state, then the parent's id.
            if (open >= 0 && close > open && stat.mid(open + 1, close - open - 1).startsWith("firebird") &&
                stat.mid(close + 2).split(' ').value(1) == self) {
                statPath = file.fileName();
                break;
            }
        }
        if (statPath.isEmpty())
            return 0;
    }
    QFile file(statPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    // utime and stime, the 14th and 15th fields of the line: the 12th and 13th after the name.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12
               ? (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / double(::sysconf(_SC_CLK_TCK))
               : 0;
}

} // namespace orv::bench
