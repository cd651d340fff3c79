/*
 * Builds the variant batch window by passing true to BatchFileWindow and giving it the object name
 * frmGeraLotesFebrabanKVL.
 */
#include "febraban/UGeraLotesFebrabanKVL.h"

namespace orv {

TfrmGeraLotesFebrabanKVL::TfrmGeraLotesFebrabanKVL(Database& db, const SessionSettings& session,
                                                   const QString& programFolder, QWidget* parent)
    : BatchFileWindow(true, db, session, programFolder, parent)
{
    setObjectName(QStringLiteral("frmGeraLotesFebrabanKVL"));
}

} // namespace orv
