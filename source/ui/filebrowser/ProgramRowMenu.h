#pragma once

/** The tree that owns program rows: a right click on one asks it for the rows' menu (marks and
    lists for the selected programs). */
class ProgramRowMenu
{
public:
    virtual ~ProgramRowMenu() = default;
    virtual void showProgramMenu() = 0;
};
