// units.cpp: unit initialisation and finalisation pairs, run around the program's entry.
// Needs: nothing beyond the framework.
//
//  [X] Initialisations run in registration order, each at most once until finalised.
//  [X] Finalisations run in reverse order, only for units whose initialisation completed.
//  [X] A failing finalisation does not stop the others; the first failure is raised at the end.
#include <exception>
#include <vector>

#include <vcl.h>

namespace vcl {
namespace {

struct Unit {
    const char* name;
    UnitProc initialization;
    UnitProc finalization;
    bool initialized = false;
};

std::vector<Unit>& units() {
    static std::vector<Unit> list;
    return list;
}

}  // namespace

UnitRegistrar::UnitRegistrar(const char* name, UnitProc initialization, UnitProc finalization) {
    units().push_back({name, initialization, finalization});
}

void initializeUnits() {
    for (Unit& unit : units()) {
        if (unit.initialized) continue;
        if (unit.initialization) unit.initialization();
        unit.initialized = true;
    }
}

void finalizeUnits() {
    std::exception_ptr first;
    auto& list = units();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!it->initialized) continue;
        it->initialized = false;
        try {
            if (it->finalization) it->finalization();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

}  // namespace vcl
