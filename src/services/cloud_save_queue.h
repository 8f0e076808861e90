// The account's cloud copy of the save, as the save service sees it. The
// market client implements it; until it exists (or while it is not offered)
// the save service hands nothing on.
#pragma once

#include "sim/records.h"

namespace qv::services {

class CloudSaveQueue {
public:
    virtual ~CloudSaveQueue() = default;

    // Offers a written save image for the cloud copy. False, with nothing
    // queued, when no account is linked, the client is inactive or the image
    // is empty, or (unless `force`) when the last accepted upload is less than
    // five minutes old; otherwise one upload is queued and the answer is true.
    virtual bool queue_cloud_save(const sim::StateJson& image, bool force) = 0;
};

}  // namespace qv::services
