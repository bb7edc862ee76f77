/*
 * Puts a preset's metadata into its blank state and builds the Init element on top of that state.
 */
#include "processor/QUOXPresetElement.h"

// The constructor runs this too, so a field left out here would keep its old value when an element
// is reused.
void QUOXPresetElement::reset()
{
    number = 0;
    fileIndex = 0;
    isInit = false;
    presetID.clear();
    internalID.clear();
    name.clear();
    date.clear();
    category.clear();
    tags.clear();
    author.clear();
    folder.clear();
    fileName.clear();
    version.clear();
    comments.clear();
    mpePreset = false;
    mpeBendRange = kDefaultMPEBendRange;
    // These labels have no initialiser in the class; they come from here alone.
    customModulatorText = { "Custom1", "Custom2", "Custom3", "Custom4" };
    ranking = 0;
}

QUOXPresetElement QUOXPresetElement::makeInit()
{
    QUOXPresetElement init;
    init.isInit = true;
    init.number = 0;
    init.presetID = "Init";
    init.internalID = "INIT";
    init.name = "Init Patch";
    init.tags = "Init Patch";
    init.category = "SY";
    init.author = "QUOXDynamics";
    init.comments = "This is the initial preset that has default values for all parameters and a basic saw wavetable in OSC A.";
    return init;
}
