#pragma once
// What a document does when its parameters have changed (besides rebuilding its colour map
// and marking itself modified): equalise its window when the preference says so, and with
// automatic computation start a computation, or stop the running one (starting is a toggle).
struct TChangePlan {
    bool Equalize = false;
    bool StartComputation = false;
    bool StopComputation = false;
    bool operator==(const TChangePlan&) const = default;
};

constexpr TChangePlan PlanChange(bool normalize, bool autoCompute, bool computing)
{
    return {normalize, autoCompute && !computing, autoCompute && computing};
}
