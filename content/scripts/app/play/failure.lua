-- The bar is full: play on after a rewarded video, or give up the level.
local LuaUtility = LuaBridge.LuaUtility
local view = require("app.play.view")

local failure = {}

local PATH = "2_ui/21_failure/view_play_failure"
local LAYER = view.POPUP

local NOTES = {
  offer = "Watch a video to clear the bar and play on.",
  waiting = "The video is starting…",
  unavailable = "No video to watch right now. Try again in a moment.",
  unfinished = "The video did not play to its end.",
}

-- `actions` holds continue() and giveUp().
function failure.open(actions)
  return view.open(PATH, LAYER, function(w, onClick)
    LuaUtility.SetTextTxt(w.note, NOTES.offer)
    LuaUtility.SetButtonInteractable(w.continue, true)
    onClick(w.continue, actions.continue)
    onClick(w.giveUp, actions.giveUp)
  end)
end

-- One of the notes above; the continue button takes taps again except while waiting.
function failure.note(handle, which)
  local w = view.widgets(handle)
  if not w then return end
  LuaUtility.SetTextTxt(w.note, NOTES[which])
  LuaUtility.SetButtonInteractable(w.continue, which ~= "waiting")
end

return failure
