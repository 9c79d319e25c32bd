// Cuts a cluster too large for one search into parts that are searched one after another, each
// around the placements of the parts before it. What ties sessions most tightly is a shared
// student group or teacher, so the split is by resource: the sessions of one set of student
// groups stay together, and each part is filled with the bundles that share the most groups and
// teachers with what it already holds.
#pragma once

#include <vector>

#include "kt01/solver_v2/session_graph.h"

namespace kt::solver {

class ClusterSplitter {
public:
    // Parts of at most `largest` sessions (at least one), every session of the cluster in exactly
    // one part and in the cluster's order within it. A cluster of `largest` sessions or fewer is
    // answered as it is. Part k gets the id cluster.id × 1000 + k, like a chunk of the
    // decomposition; parts carry no weights, which only the session graph can give.
    static std::vector<SessionCluster> split(const SessionCluster& cluster, int largest);
};

}  // namespace kt::solver
