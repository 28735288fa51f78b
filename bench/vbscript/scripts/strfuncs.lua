local base = string.rep("a", 2000) .. "needle" .. string.rep("b", 2000)
local reps = tonumber(arg and arg[1]) or 1
local t0 = os.clock()
local n
for rep = 1, reps do
  n = 0
  for i = 1, 20000 do
    if string.sub(base, 2001, 2006) == "needle" then n = n + 1 end
    n = n + string.find(base, "needle", 1, true)
    if i % 20 == 0 then n = n + #(string.gsub(base, "a", "xy")) end
  end
end
print("time " .. ((os.clock() - t0) / reps) .. " check " .. n)
