/*
 * Rejects an empty list of session lengths on construction and renders the stored list as JSON or
 * text.
 */
#include "kt01/objects/sessions/session_distributor.h"

#include <QStringList>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {

SessionDistributor::SessionDistributor(std::vector<int> distribution)
    : m_distribution(std::move(distribution))
{
    // Tests the member because the parameter is already moved from; forNoWeeklySessions bypasses
    // this check through the private default constructor.
    if (m_distribution.empty())
        throw ArgumentError(QStringLiteral("Distribution array cannot be empty"));
}

Json SessionDistributor::toJson() const
{
    Json json = Json::object();
    json["distribution"] = m_distribution;
    return json;
}

QString SessionDistributor::toString() const
{
    QStringList lengths;
    for (int length : m_distribution)
        lengths.append(QString::number(length));
    return QStringLiteral("SessionDistributor(distribution: [%1])").arg(lengths.join(QStringLiteral(", ")));
}

}  // namespace kt
