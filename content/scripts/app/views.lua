-- Views opened through the bridge: a view's widgets are injected into a table of its own, and
-- the screen code binds to them once the view has arrived.
local LuaUtility = LuaBridge.LuaUtility
local sound = require("app.sound")

local views = {}

-- The layers as OpenView counts them.
views.BACKGROUND, views.NORMAL, views.FIXED, views.POPUP, views.SUPERTOP = 1, 2, 3, 4, 5

-- Opens the view at `path` on `layer`; onReady(widgets, view) runs when it has arrived, which
-- for a view that cannot be loaded is never (the view manager logs why). Nil when the view
-- manager refuses the open at once.
function views.open(path, layer, onReady)
  local handle = { path = path, widgets = {}, closed = false }
  handle.view = LuaUtility.OpenView(path, layer, function(view)
    if handle.closed then return end
    handle.view = view
    local injector = view.Injector
    if injector then injector:Inject(handle.widgets) end
    onReady(handle.widgets, view)
  end)
  if not handle.view then return nil end
  return handle
end

-- Binds `onClick` to the button, its click heard first.
function views.onClick(button, onClick)
  LuaUtility.BindButtonOnClick(button, function()
    sound.click()
    onClick()
  end)
end

-- Whether the view's widgets are there to be used.
function views.ready(handle)
  return handle ~= nil and not handle.closed and handle.view ~= nil and handle.view.isLoaded
end

-- Closes the view once; the view goes back to its pool, so onClose(widgets) first takes the
-- script's listeners off its widgets.
function views.close(handle, onClose)
  if not handle or handle.closed then return end
  if onClose and views.ready(handle) then onClose(handle.widgets) end
  handle.closed = true
  LuaUtility.CloseView(handle.view)
end

return views
