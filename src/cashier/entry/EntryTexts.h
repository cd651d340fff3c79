#pragma once

#include <QString>
#include <QStringList>

namespace orv::cashier {

// The codes the entry screen's drop-downs stand for, by item index.
inline const QStringList& operationCodes()
{
    static const QStringList codes{QStringLiteral("CB"), QStringLiteral("GN"), QStringLiteral("PG"),
                                   QStringLiteral("RG"), QStringLiteral("RI"), QStringLiteral("RT"),
                                   QStringLiteral("BB")};
    return codes;
}

inline const QStringList& movementLetters()
{
    static const QStringList letters{QStringLiteral("N"), QStringLiteral("E"), QStringLiteral("R"),
                                     QStringLiteral("S")};
    return letters;
}

inline const QStringList& paymentLetters()
{
    static const QStringList letters{QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("A"),
                                     QStringLiteral("O")};
    return letters;
}

namespace entryText {
inline const QString paidBelowTotal =
    QStringLiteral("O valor digitado é MENOR que o total. Deseja continuar?");
inline const QString anotherCopy = QStringLiteral("Deseja autenticar outra via do documento?");
inline const QString receiptKept =
    QStringLiteral("\r\rO lançamento está gravado. Para imprimir a autenticação novamente, use ALT+F9.");
// Another station stored a receipt in this batch between the sequence read and the insert: the batch is
// worked in on two stations (its in-use marker removed by hand).
inline const QString sequenceTaken =
    QStringLiteral("Outra estação gravou um lançamento neste lote ao mesmo tempo: o lote está em uso em mais de "
                   "uma estação.\r\rO lançamento digitado NÃO foi gravado e foi mantido na tela; confirme-o "
                   "novamente para gravá-lo com o próximo número.");
// The connection dropped while a receipt was being stored; looked up once it was back.
inline const QString receiptStoredBeforeDrop =
    QStringLiteral("O lançamento %1 foi gravado antes da queda da conexão com o banco de dados.\r\rA "
                   "gravação continua a partir dele; nada foi gravado em duplicidade.");
inline const QString receiptNotStored =
    QStringLiteral("O lançamento digitado NÃO chegou a ser gravado antes da queda da conexão com o banco de "
                   "dados.");
} // namespace entryText

} // namespace orv::cashier
