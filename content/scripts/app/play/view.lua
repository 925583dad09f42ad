-- Views of the play screens: opened on a layer, their widgets handed over by name once they
-- have arrived, their buttons bound for as long as they are open.
local LuaUtility = LuaBridge.LuaUtility

local view = {}

-- Opens the template `path` on `layer` (1 = background … 5 = on top of everything);
-- `ready(widgets, handle)` runs once it is there. The handle closes it again.
function view.open(path, layer, ready)
  local handle = { buttons = {}, closed = false }
  handle.view = LuaUtility.OpenView(path, layer, function(opened)
    if handle.closed then return end
    local widgets = {}
    opened.Injector:Inject(widgets)
    handle.widgets = widgets
    ready(widgets, handle)
  end)
  if not handle.view then print("[play] cannot open " .. path) end
  return handle
end

-- Views come back from their pool with the handlers of their last opening still on their
-- buttons: each opening drops those before it binds its own.
function view.onClick(handle, button, handler)
  LuaUtility.UnBindButtonOnClick(button, nil)
  LuaUtility.BindButtonOnClick(button, handler)
  handle.buttons[#handle.buttons + 1] = button
end

function view.close(handle)
  if not handle or handle.closed then return end
  handle.closed = true
  for _, button in ipairs(handle.buttons) do LuaUtility.UnBindButtonOnClick(button, nil) end
  if handle.view then LuaUtility.CloseView(handle.view) end
end

return view
