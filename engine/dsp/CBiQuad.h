#pragma once

// Common base of the second-order sections. It carries no behaviour; owners that keep sections of
// different kinds side by side hold them through it.
class CBiQuad
{
public:
    CBiQuad() = default;
    virtual ~CBiQuad() = default;
};
