#pragma once

#include "febraban/UGeraLotesFebraban.h"

namespace orv {

// "ORV - Lotes de Pagamentos" of organization "3248": the content choice, no type-R box.
class TfrmGeraLotesFebrabanKVL : public BatchFileWindow
{
    Q_OBJECT

public:
    TfrmGeraLotesFebrabanKVL(Database& db, const SessionSettings& session, const QString& programFolder,
                             QWidget* parent = nullptr);
};

} // namespace orv
