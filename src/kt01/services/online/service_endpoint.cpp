/*
 * Builds a fresh HTTP client per call; without a pinning, one shared empty trust set stands in.
 */
#include "kt01/services/online/service_endpoint.h"

namespace kt {

HttpClient ServiceEndpoint::createClient() const
{
    if (pinning)
        return pinning->createClient(timeout, deadline);
    static const CertificatePinning nothingTrusted{QByteArray()};
    return nothingTrusted.createClient(timeout, deadline);
}

}  // namespace kt
