#include "core/strong_components.h"

#include <algorithm>

namespace tv {

// Tarjan's algorithm with its call stack held in a vector: each node and each edge is visited
// once.
std::vector<qsizetype> StrongComponents(const Digraph& graph) {
    const std::size_t n = std::size_t(graph.size());
    constexpr qsizetype None = -1;
    std::vector<qsizetype> order(n, None); // when the search first met the node
    std::vector<qsizetype> low(n, 0);
    std::vector<qsizetype> component(n, None);
    // Nodes met whose component is not yet known: a node is on it while it has an order and
    // no component.
    std::vector<qsizetype> open;
    struct Frame {
        qsizetype node;
        qsizetype nextEdge;
    };
    std::vector<Frame> calls;
    qsizetype met = 0, components = 0;
    const auto enter = [&](qsizetype v) {
        order[std::size_t(v)] = low[std::size_t(v)] = met++;
        open.push_back(v);
        calls.push_back({v, graph.start[std::size_t(v)]});
    };
    for (qsizetype root = 0; root < qsizetype(n); ++root) {
        if (order[std::size_t(root)] != None)
            continue;
        enter(root);
        while (!calls.empty()) {
            const qsizetype v = calls.back().node;
            const qsizetype e = calls.back().nextEdge;
            if (e < graph.start[std::size_t(v) + 1]) {
                calls.back().nextEdge = e + 1;
                const qsizetype w = graph.targets[std::size_t(e)];
                if (order[std::size_t(w)] == None)
                    enter(w);
                else if (component[std::size_t(w)] == None)
                    low[std::size_t(v)] = std::min(low[std::size_t(v)], order[std::size_t(w)]);
                continue;
            }
            calls.pop_back();
            if (!calls.empty()) {
                const std::size_t caller = std::size_t(calls.back().node);
                low[caller] = std::min(low[caller], low[std::size_t(v)]);
            }
            if (low[std::size_t(v)] != order[std::size_t(v)])
                continue;
            // v is the first node met of its component: every node above it is in it.
            qsizetype w = None;
            do {
                w = open.back();
                open.pop_back();
                component[std::size_t(w)] = components;
            } while (w != v);
            ++components;
        }
    }
    return component;
}

} // namespace tv
