// The interface's name for the update client of the services.
#pragma once

#include "online/market_client.h"
#include "online/update_client.h"
#include "ui/account/registration_client.h"

namespace qv::ui {

using UpdateClient = online::UpdateClient;

// The market client's status line and account state are the market
// client's own (src/online).
using MarketClient = online::MarketClient;

}  // namespace qv::ui
