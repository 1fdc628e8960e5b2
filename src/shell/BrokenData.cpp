#include "src/shell/BrokenData.h"

#include "src/ads/AdConfigError.h"
#include "src/match3/GameData.h"
#include "src/match3/scenes/SceneDataError.h"
#include "src/standins/mediation/SimulationConfig.h"

bool BrokenData::Describe(std::ostream& err) {
    try {
        throw;
    } catch (const SceneDataError& e) {
        err << "match3: bad scene data: " << e.what() << '\n';
    } catch (const GameDataError& e) {
        err << "match3: bad game data: " << e.what() << '\n';
    } catch (const AdConfigError& e) {
        err << "match3: bad ad configuration: " << e.what() << '\n';
    } catch (const Standins::Mediation::SimulationConfigError& e) {
        err << "match3: bad ad simulation data: " << e.what() << '\n';
    } catch (...) {
        return false;
    }
    return true;
}
