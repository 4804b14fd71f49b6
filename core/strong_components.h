#pragma once

// The strongly connected components of a directed graph: the groups of nodes that all reach
// each other. Iterative, so a chain as long as the memory allows does not exhaust the stack.

#include <QtGlobal>
#include <vector>

namespace tv {

// Nodes 0 .. size() - 1; the edges of node i lead to targets[start[i] .. start[i + 1]), in the
// order they were added.
struct Digraph {
    std::vector<qsizetype> start{0};
    std::vector<qsizetype> targets;

    qsizetype size() const { return qsizetype(start.size()) - 1; }
    void addEdge(qsizetype to) { targets.push_back(to); }
    // Ends the edges of the node being added: the next edges belong to the next node.
    void endNode() { start.push_back(qsizetype(targets.size())); }
};

// For every node the number of its component, from 0 up, below size(); nodes share a number
// exactly when they reach each other.
std::vector<qsizetype> StrongComponents(const Digraph& graph);

} // namespace tv
