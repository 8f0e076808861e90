// The interface's name for the bug-report client of the online services.
#pragma once

#include "online/bug_report_client.h"

namespace qv::ui {

using BugReportClient = online::BugReportClient;

}  // namespace qv::ui
