// The fixed rows of the table of engine properties as constant data. The
// table object (VTOAPIProperties.h) registers them at start-up; keeping them
// as plain constants means they are ready before any constructor runs.
#pragma once

// One named property as documented: ID, name, default text and description.
// The data type is not stored: it follows from the name.
struct VTAPIPropertyRow {
    int id;
    const char* name;
    const char* defaultText;
    const char* description;
};

// The rows of one property class, in the order in which they are registered.
struct VTAPIPropertyClassRows {
    int classID;
    const VTAPIPropertyRow* rows;
    int numRows;
};

// Every class that has named properties, each with its rows. The order of the
// classes here is not the registration order (the block table decides that).
const VTAPIPropertyClassRows* VTAPIPropertyTableClassRows(int* numClasses);
