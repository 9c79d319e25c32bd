// Generates timetable-like CP-SAT models of a chosen size, as the timetable compiler shapes them:
// one Boolean per session and candidate slot, exactly one slot per session, at most one session
// per teacher, class and slot, a daily load limit per class, and a weighted wish objective with
// a hint. Seeded, so every run builds the same model.
#pragma once

#include <algorithm>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "model_builder.h"

namespace kt::test {

struct TimetableShape {
    int sessions = 200;
    int days = 5;
    int slotsPerDay = 8;
    int teachers = 20;
    int classes = 15;
    int candidatesPerSession = 12;
    int maxSessionsPerClassDay = 7;
    int wishPercent = 33;  // share of candidates that carry a wish cost
    unsigned seed = 1;
};

// A school of the given size with a realistic load: a teacher per ten sessions, a class per
// fourteen, most candidates carrying a wish cost. Finds first solutions fast and optimises long.
inline TimetableShape schoolShape(int sessions)
{
    TimetableShape shape;
    shape.sessions = sessions;
    shape.teachers = sessions / 10;
    shape.classes = sessions / 14;
    shape.maxSessionsPerClassDay = 6;
    shape.wishPercent = 90;
    return shape;
}

inline kt::cpsat::CpModelProto generateTimetableModel(const TimetableShape& shape)
{
    std::mt19937 random(shape.seed);
    const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    ModelBuilder builder;
    // (resource kind, resource, day, slot) -> the variables placing a session of it there.
    std::map<std::tuple<int, int, int, int>, std::vector<int>> bySlot;
    std::map<std::tuple<int, int>, std::vector<int>> byClassDay;
    std::vector<int> objectiveVars;
    std::vector<std::int64_t> objectiveCoeffs;
    const int totalSlots = shape.days * shape.slotsPerDay;
    for (int session = 0; session < shape.sessions; ++session) {
        const int teacher = pick(shape.teachers);
        const int schoolClass = pick(shape.classes);
        std::vector<int> slotOrder(static_cast<std::size_t>(totalSlots));
        for (int i = 0; i < totalSlots; ++i)
            slotOrder[static_cast<std::size_t>(i)] = i;
        std::shuffle(slotOrder.begin(), slotOrder.end(), random);
        std::vector<int> vars;
        for (int c = 0; c < shape.candidatesPerSession && c < totalSlots; ++c) {
            const int slot = slotOrder[static_cast<std::size_t>(c)];
            const int day = slot / shape.slotsPerDay;
            const int var = builder.boolean();
            vars.push_back(var);
            bySlot[{0, teacher, day, slot}].push_back(var);
            bySlot[{1, schoolClass, day, slot}].push_back(var);
            byClassDay[{schoolClass, day}].push_back(var);
            if (pick(100) < shape.wishPercent) {
                objectiveVars.push_back(var);
                objectiveCoeffs.push_back(1 + pick(5));
            }
        }
        builder.exactlyOne(vars);
        builder.hint(vars[static_cast<std::size_t>(pick(static_cast<int>(vars.size())))], 1);
    }
    for (const auto& [key, vars] : bySlot)
        if (vars.size() > 1)
            builder.linear(vars, std::vector<std::int64_t>(vars.size(), 1), {0, 1});
    for (const auto& [key, vars] : byClassDay)
        if (static_cast<int>(vars.size()) > shape.maxSessionsPerClassDay)
            builder.linear(vars, std::vector<std::int64_t>(vars.size(), 1), {0, shape.maxSessionsPerClassDay});
    builder.minimise(objectiveVars, objectiveCoeffs);
    return builder.model();
}

}  // namespace kt::test
