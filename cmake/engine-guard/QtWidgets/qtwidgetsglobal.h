// Every Qt Widgets header includes this one first. Engine libraries put this
// folder ahead of Qt's on their include path, so a widget header reached from
// engine code stops the build here instead of linking windows into an engine.
#error "engine code includes a Qt Widgets header: move the unit to the window library, or keep widgets out of it"
