local reps = tonumber(arg and arg[1]) or 1
local t0 = os.clock()
local s
for rep = 1, reps do
  local d = {}
  for i = 1, 50000 do d["k" .. i] = i end
  s = 0
  for i = 1, 50000 do
    local v = d["k" .. i]
    if v ~= nil then s = s + v end
  end
end
print("time " .. ((os.clock() - t0) / reps) .. " check " .. s)
