/*
 * Moves a handle's binding and functions to another handle, and writes view values to the bound
 * parameter: converted by toParam, snapped to a legal value, mapped to 0..1, then sent with host
 * notification.
 */
#include "ParameterHandle.h"

// Delegates to the move assignment, which runs after the members have taken their defaults.
ParameterHandle::ParameterHandle (ParameterHandle&& other) noexcept
{
    *this = std::move (other);
}

ParameterHandle& ParameterHandle::operator= (ParameterHandle&& other) noexcept
{
    if (this != &other)
    {
        parameter = other.parameter;
        toParam = std::move (other.toParam);
        isEnabled = std::move (other.isEnabled);

        // A moved-from std::function is only "valid"; make it surely empty.
        other.toParam = nullptr;
        other.isEnabled = nullptr;
    }

    return *this;
}

void ParameterHandle::set (double viewValue) const
{
    if (parameter == nullptr)
        return;

    const float plain = toParam ? toParam (viewValue) : (float) viewValue;
    const auto& range = parameter->getNormalisableRange();
    // Snapping before normalising keeps the sent value on a legal step; for example, a choice
    // parameter receives a whole index.
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plain)));
}
